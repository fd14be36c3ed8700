// The conversions between UTF-16 and the code pages, for the wide-character API. Windows only.

#include "platform/WideText.h"

#include <windows.h>

namespace platform {

// Each conversion asks the system twice, first without a buffer to learn the length, then to fill
// a string of just that length; the UTF-8 pair only fixes the code page.
std::wstring Decode(std::string_view text, unsigned codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The size is given explicitly, so the view needs no terminating null and the length counts
  // none.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Encode(std::wstring_view wide, unsigned codePage) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  // A measuring call that fails returns 0, so the caller gets an empty string and no error.
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  }
  return text;
}

std::wstring ToUtf16(std::string_view utf8) { return Decode(utf8, CP_UTF8); }

std::string ToUtf8(std::wstring_view utf16) { return Encode(utf16, CP_UTF8); }

}  // namespace platform
