#include "programfile/Format.h"

namespace programfile {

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
  // No early exit: the whole name is looked at either way, and the loop stays one the compiler
  // can widen.
  unsigned outside = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    outside |=
        static_cast<unsigned>(byte - 0x21u > 0x7Eu - 0x21u) | static_cast<unsigned>(byte == '"');
  }
  return outside == 0;
}

}  // namespace programfile
