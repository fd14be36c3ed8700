#pragma once

// Little-endian fields read from a byte range, every read checked against what is left: for the
// resource readers, here and in the tests' own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/resources/ResourceFormats.h"

namespace afx {

// Reads little-endian fields from a byte range; every read checks what is left.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}

  std::size_t Position() const { return m_pos; }
  std::size_t Remaining() const { return m_bytes.size() - m_pos; }

  bool U8(std::uint8_t& value) {
    if (Remaining() < 1) return false;
    value = static_cast<std::uint8_t>(m_bytes[m_pos++]);
    return true;
  }
  bool U16(std::uint16_t& value) {
    std::uint8_t low, high;
    if (Remaining() < 2 || !U8(low) || !U8(high)) return false;
    value = static_cast<std::uint16_t>(low | (high << 8));
    return true;
  }
  bool U32(std::uint32_t& value) {
    std::uint16_t low, high;
    if (Remaining() < 4 || !U16(low) || !U16(high)) return false;
    value = static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16);
    return true;
  }
  bool I16(std::int16_t& value) {
    std::uint16_t raw;
    if (!U16(raw)) return false;
    value = static_cast<std::int16_t>(raw);
    return true;
  }
  bool I32(std::int32_t& value) {
    std::uint32_t raw;
    if (!U32(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
  }
  bool Bytes(std::size_t count, std::string_view& out) {
    if (Remaining() < count) return false;
    out = m_bytes.substr(m_pos, count);
    m_pos += count;
    return true;
  }
  bool Skip(std::size_t count) {
    std::string_view ignored;
    return Bytes(count, ignored);
  }
  /// Skips padding up to the next multiple of 4 from the start; padding cut off by the end of
  /// the bytes is allowed only when `mayEnd`.
  bool Align4(bool mayEnd = false) {
    const std::size_t padding = (4 - m_pos % 4) % 4;
    if (Remaining() < padding) {
      if (!mayEnd) return false;
      m_pos = m_bytes.size();
      return true;
    }
    m_pos += padding;
    return true;
  }
  /// A zero-terminated UTF-16 string.
  bool Sz(std::u16string& out) {
    out.clear();
    for (;;) {
      std::uint16_t unit;
      if (!U16(unit)) return false;
      if (unit == 0) return true;
      out.push_back(static_cast<char16_t>(unit));
    }
  }
  /// 0xFFFF and a number, 0x0000 for none, or a zero-terminated UTF-16 string.
  bool SzOrOrd(ResourceId& out) {
    out = ResourceId{};
    std::uint16_t first;
    if (Remaining() < 2) return false;
    const std::size_t start = m_pos;
    if (!U16(first)) return false;
    if (first == 0xFFFF) {
      out.isNumber = true;
      return U16(out.number);
    }
    m_pos = start;
    return Sz(out.name);
  }

 private:
  std::string_view m_bytes;
  std::size_t m_pos = 0;
};

inline bool Fail(std::string& error, const std::string& what) {
  error = what;
  return false;
}

inline bool Truncated(std::string& error, const char* what, const ByteReader& reader) {
  return Fail(error,
              std::string(what) + ": truncated at byte " + std::to_string(reader.Position()));
}

}  // namespace afx
