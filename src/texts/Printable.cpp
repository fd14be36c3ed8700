// A text as a terminal or a message box can show it, in the C locale's code set.

#include "texts/Printable.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace texts {

namespace {

void Escape(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
    out += escaped;
  }
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
#if defined(__STDC_ISO_10646__)
  // One rule for every code set the C library has: what it decodes as a printable character stays,
  // every other byte is escaped. In C and POSIX (ASCII), no byte above 0x7F is a character; in
  // Latin-1 0x80 to 0x9F are the C1 controls.
  std::mbstate_t state{};
  std::size_t at = 0;
  while (at < text.size()) {
    wchar_t c = 0;
    const std::size_t length = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
    if (length == 0 || length == static_cast<std::size_t>(-1) ||
        length == static_cast<std::size_t>(-2)) {
      // A NUL, not a character, or cut short at the end: this byte alone, then start afresh.
      Escape(text.substr(at, 1), out);
      state = std::mbstate_t{};
      ++at;
      continue;
    }
    const std::string_view character = text.substr(at, length);
    if (std::iswprint(static_cast<std::wint_t>(c)) != 0) {
      out += character;
    } else {
      Escape(character, out);
    }
    at += length;
  }
#else
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      Escape(std::string_view(&c, 1), out);
    } else {
      out += c;
    }
  }
#endif
  return out;
}

}  // namespace texts
