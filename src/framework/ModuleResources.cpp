/*
 * Parses the linked-in resource bytes once, on the first lookup, and answers every lookup by
 * searching the kept entries in order, so the first match wins.
 */
#include "framework/ModuleResources.h"

#include <vector>

#include "framework/ResourceFormats.h"

namespace afx {

bool FindModuleResource(std::uint16_t type, std::uint16_t name, std::string_view& data,
                        std::string& error) {
  // Static like the entries, because the parse runs only once and later calls must still report
  // why it failed.
  static std::string parseError;
  static const std::vector<ResourceEntry> entries = [] {
    std::vector<ResourceEntry> parsed;
    const std::string_view bytes(reinterpret_cast<const char*>(afxResourceData),
                                 afxResourceDataSize);
    if (!ParseResourceFile(bytes, parsed, parseError)) parsed.clear();
    return parsed;
  }();
  if (!parseError.empty()) {
    error = parseError;
    return false;
  }
  for (const ResourceEntry& entry : entries) {
    if (entry.type.Is(type) && entry.name.Is(name)) {
      data = entry.data;
      return true;
    }
  }
  error = "no resource " + std::to_string(name) + " of type " + std::to_string(type);
  return false;
}

}  // namespace afx
