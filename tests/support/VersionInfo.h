#pragma once

// The version block of a compiled resource script, which nothing in the program reads: the tests
// check it, and the fuzzer feeds it.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace afx {

struct VersionInfo {
  std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
  std::uint32_t productVersionMS = 0, productVersionLS = 0;
  std::uint32_t fileFlagsMask = 0, fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
  struct StringTable {
    std::u16string key;  ///< language and code page, as "080404b0"
    std::vector<std::pair<std::u16string, std::u16string>> values;
  };
  std::vector<StringTable> stringTables;
  std::vector<std::uint32_t> translations;  ///< language in the low word, code page in the high
};

/// Reads a VS_VERSIONINFO block with its fixed part, StringFileInfo and VarFileInfo.
bool ParseVersionInfo(std::string_view bytes, VersionInfo& version, std::string& error);

}  // namespace afx
