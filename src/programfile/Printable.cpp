/*
 * Picks one of three scans, by the C library when compiled and by the locale at each call; each
 * copies what can be shown and hands the rest to Escape, which appends to the same string. A
 * backslash in the text is copied as it is.
 */
#include "programfile/Printable.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace programfile {

namespace {

void Escape(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    // Four characters and the closing NUL; without the cast below, a negative char such as 0x9B
    // would print as FFFFFF9B and be cut short.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
    out += escaped;
  }
}

bool IsC0OrDelete(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

#if defined(__STDC_ISO_10646__)
// C0, DEL and C1, where a wide character is its Unicode code point.
bool IsControl(wchar_t c) { return (c >= 0 && c < 0x20) || (c >= 0x7F && c <= 0x9F); }
#endif

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
#if defined(__STDC_ISO_10646__)
  if (MB_CUR_MAX > 1) {
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < text.size()) {
      wchar_t c = 0;
      std::size_t length = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
      if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
        // Not a character, or cut short at the end: this byte alone, then start afresh.
        Escape(text.substr(at, 1), out);
        // A failed call can leave the state unspecified or midway through a character, which would
        // spoil the next decoding.
        state = std::mbstate_t{};
        ++at;
        continue;
      }
      // mbrtowc returns 0 here, which would leave the loop standing still.
      if (length == 0) length = 1;  // a NUL byte
      const std::string_view character = text.substr(at, length);
      if (IsControl(c)) {
        // In UTF-8, U+0085 becomes \xC2\x85.
        Escape(character, out);
      } else {
        out += character;
      }
      at += length;
    }
    return out;
  }
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsC0OrDelete(byte) || (byte >= 0x80 && byte <= 0x9F)) {
      Escape(std::string_view(&c, 1), out);
    } else {
      out += c;
    }
  }
#else
  // Bytes from 0x80 up pass: in code page 1252, 0x80 is the euro sign.
  for (const char c : text) {
    if (IsC0OrDelete(static_cast<unsigned char>(c))) {
      Escape(std::string_view(&c, 1), out);
    } else {
      out += c;
    }
  }
#endif
  return out;
}

}  // namespace programfile
