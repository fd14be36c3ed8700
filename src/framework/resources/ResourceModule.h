#pragma once

// A module's resources looked up as Windows looks them up: string tables by block, icons by the
// image the system would pick.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/resources/ResourceFormats.h"

namespace afx {

class ResourceModule {
 public:
  /// The resources of the .res file `bytes`, which must outlive the module.
  explicit ResourceModule(std::string_view bytes);

  /// The data of resource `name` of `type`; false with the reason when it is missing or the
  /// resources are malformed.
  bool Find(std::uint16_t type, std::uint16_t name, std::string_view& data,
            std::string& error) const;
  bool Dialog(std::uint16_t id, DialogTemplate& dialog, std::string& error) const;
  /// String `id`: entry id % 16 of block id / 16 + 1, as string tables are stored. An empty
  /// entry is a missing string.
  bool String(unsigned id, std::u16string& text, std::string& error) const;
  /// The image of icon group `id` that the system would load at `size` pixels: the one of that
  /// size with the most colours, else the group's first.
  bool Icon(std::uint16_t id, int size, IconImage& image, std::string& error) const;

 private:
  std::vector<ResourceEntry> m_entries;
  std::string m_error;  ///< why the file could not be read, if it could not
};

}  // namespace afx
