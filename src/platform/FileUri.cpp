// "file" URIs, as file managers pass folders, taken back to local paths.

#include "platform/FileUri.h"

#include <cctype>

#include "platform/FileSystem.h"

namespace platform {
namespace {

// Recognizes the "file" scheme in any case and decodes such a URI byte by byte, from the first
// slash after the host. The prefix must be given in lower case, as only the text is folded.
// PathFromFileUri() sets its result last, so a refusal leaves the caller's path as it was.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
      return false;
    }
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool IsFileUri(const std::string& argument) { return StartsWithNoCase(argument, "file:"); }

bool PathFromFileUri(const std::string& uri, std::string& path) {
  if (!StartsWithNoCase(uri, "file://")) return false;
  const std::size_t slash = uri.find('/', 7);
  if (slash == std::string::npos) return false;
  const std::string host = uri.substr(7, slash - 7);
  if (!host.empty() && !StartsWithNoCase(host, "localhost")) return false;
  // Nine is the length of "localhost"; the prefix test alone would also pass "localhost2".
  if (!host.empty() && host.size() != 9) return false;
  std::string decoded;
  for (std::size_t i = slash; i < uri.size(); ++i) {
    const char c = uri[i];
    if (c == '?' || c == '#') break;  // a query or fragment names no part of the path
    if (c != '%') {
      decoded += c;
      continue;
    }
    // Both digits must lie inside the text, so a final "%4" is refused; "%41" gives 4 * 16 + 1 =
    // 65, 'A'.
    const int high = i + 2 < uri.size() ? HexValue(uri[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(uri[i + 2]) : -1;
    if (low < 0 || (high == 0 && low == 0)) return false;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (kPathSeparator == '\\') {
    // "/C:/x" is C:\x; the URI's slashes are the system's backslashes.
    if (decoded.size() >= 3 && std::isalpha(static_cast<unsigned char>(decoded[1])) != 0 &&
        decoded[2] == ':') {
      decoded.erase(0, 1);
    }
    for (char& c : decoded) {
      if (c == '/') c = '\\';
    }
  }
  path = decoded;
  return true;
}

}  // namespace platform
