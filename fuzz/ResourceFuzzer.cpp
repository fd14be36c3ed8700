// The framework's resource reader on arbitrary bytes: it must reject what is malformed, with a
// reason, and never read outside what it is given (the sanitizers watch).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/resources/ResourceFormats.h"
#include "support/VersionInfo.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Every reader on the same bytes; a failure must say why.
void ParseAsEverything(std::string_view bytes) {
  std::string error;
  afx::DialogTemplate dialog;
  if (!afx::ParseDialogTemplate(bytes, dialog, error)) Require(!error.empty());
  error.clear();
  std::vector<afx::IconGroupEntry> group;
  if (!afx::ParseIconGroup(bytes, group, error)) Require(!error.empty());
  error.clear();
  afx::IconImage image;
  if (afx::DecodeIcon(bytes, image, error)) {
    Require(image.pixels.size() == static_cast<std::size_t>(image.width) * image.height);
  } else {
    Require(!error.empty());
  }
  error.clear();
  std::array<std::u16string, 16> strings;
  if (!afx::ParseStringBlock(bytes, strings, error)) Require(!error.empty());
  error.clear();
  afx::VersionInfo version;
  if (!afx::ParseVersionInfo(bytes, version, error)) Require(!error.empty());
  for (const auto& table : version.stringTables) {
    for (const auto& [key, value] : table.values) {
      afx::Utf16ToUtf8(key);
      afx::Utf16ToUtf8(value);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<afx::ResourceEntry> entries;
  std::string error;
  if (afx::ParseResourceFile(bytes, entries, error)) {
    for (const auto& entry : entries) {
      Require(entry.data.data() >= bytes.data() &&
              entry.data.data() + entry.data.size() <= bytes.data() + bytes.size());
      ParseAsEverything(entry.data);
    }
  } else {
    Require(!error.empty());
  }
  ParseAsEverything(bytes);
  return 0;
}
