// The drawing blocks put together, and what a name's bytes allow.
#include "programfile/Format.h"

namespace programfile {

// Drawing blocks are appended to the caller's string, the part before the name built once per
// directory; the checks scan text byte by byte and stop at the first byte that decides.
void AppendDrawingBlock(std::string& out, std::string_view directory, char separator,
                        std::string_view name) {
  DrawingBlocks(directory, separator).Append(out, name);
}

DrawingBlocks::DrawingBlocks(std::string_view directory, char separator) {
  m_head.reserve(kBlockHead.size() + directory.size() + 1);
  m_head.append(kBlockHead);
  m_head.append(directory);
  m_head.push_back(separator);
}

void DrawingBlocks::Append(std::string& out, std::string_view name) const {
  out.append(m_head);
  out.append(name);
  out.append(kBlockTail);
}

std::optional<unsigned char> FindUnsafeByte(std::string_view text) {
  for (const char c : text) {
    // Unsigned, because where char is signed 0xC3 would be negative and pass for a control byte
    // below 0x20.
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

bool IsPlain(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The double quote, 0x22, lies inside the range IdeasAccepts takes, so it needs a test of its
    // own.
    if (byte <= 0x20 || byte >= 0x7F || byte == '"') return false;
  }
  return true;
}

}  // namespace programfile
