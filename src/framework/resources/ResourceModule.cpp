// A module's resources looked up as Windows looks them up, from its compiled resource file.

#include "framework/resources/ResourceModule.h"

#include <array>

namespace afx {

// Answers lookups by number from a resource file that is parsed once, on construction. Dialog,
// String and Icon each get their bytes from Find and pass them to the matching parser. After a
// failed parse no entries are kept, and Find gives the stored reason for every request.
ResourceModule::ResourceModule(std::string_view bytes) {
  if (!ParseResourceFile(bytes, m_entries, m_error)) m_entries.clear();
}

bool ResourceModule::Find(std::uint16_t type, std::uint16_t name, std::string_view& data,
                          std::string& error) const {
  if (!m_error.empty()) {
    error = m_error;
    return false;
  }
  // The first match in file order wins, whatever its language.
  for (const ResourceEntry& entry : m_entries) {
    if (entry.type.Is(type) && entry.name.Is(name)) {
      data = entry.data;
      return true;
    }
  }
  error = "no resource " + std::to_string(name) + " of type " + std::to_string(type);
  return false;
}

bool ResourceModule::Dialog(std::uint16_t id, DialogTemplate& dialog, std::string& error) const {
  std::string_view bytes;
  return Find(kRtDialog, id, bytes, error) && ParseDialogTemplate(bytes, dialog, error);
}

bool ResourceModule::String(unsigned id, std::u16string& text, std::string& error) const {
  std::string_view bytes;
  std::array<std::u16string, 16> block;
  // String 35 is entry 3 of block 3: blocks are numbered from 1.
  if (!Find(kRtString, static_cast<std::uint16_t>(id / 16 + 1), bytes, error) ||
      !ParseStringBlock(bytes, block, error)) {
    return false;
  }
  text = block[id % 16];
  if (text.empty()) error = "no string " + std::to_string(id);
  return !text.empty();
}

bool ResourceModule::Icon(std::uint16_t id, int size, IconImage& image, std::string& error) const {
  std::string_view bytes;
  std::vector<IconGroupEntry> group;
  if (!Find(kRtGroupIcon, id, bytes, error) || !ParseIconGroup(bytes, group, error)) return false;
  if (group.empty()) {
    error = "icon group " + std::to_string(id) + " is empty";
    return false;
  }
  const auto isOfSize = [size](const IconGroupEntry& entry) {
    return entry.width == size && entry.height == size;
  };
  // Starting from the first image makes it the fallback when none has the size. Of two matches
  // with equal bit counts the earlier stays.
  const IconGroupEntry* best = &group.front();
  for (const IconGroupEntry& entry : group) {
    if (isOfSize(entry) && (!isOfSize(*best) || entry.bitCount > best->bitCount)) best = &entry;
  }
  // `bytes` can be reused, since the group's entries are copies.
  return Find(kRtIcon, best->id, bytes, error) && DecodeIcon(bytes, image, error);
}

}  // namespace afx
