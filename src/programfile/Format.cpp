#include "programfile/Format.h"

namespace programfile {

void AppendDrawingBlock(std::string& out, std::string_view directory, char separator,
                        std::string_view name) {
  out.append(kBlockHead);
  out.append(directory);
  out.push_back(separator);
  out.append(name);
  out.append(kBlockTail);
}

std::optional<unsigned char> FindUnsafeByte(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte < 0x20 || byte == 0x7F) return byte;
  }
  return std::nullopt;
}

bool IdeasAccepts(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

}  // namespace programfile
