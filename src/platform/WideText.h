#pragma once

// Windows keeps text in UTF-16; everything the program shows is UTF-8, as on Linux. These carry
// it across at each call of the wide-character API. Windows only.

#include <string>
#include <string_view>

namespace platform {

/// `text`, bytes in code page `codePage`, in UTF-16. A byte that is no part of a character
/// becomes U+FFFD (XP drops it); the program's own texts never hold one.
std::wstring Decode(std::string_view text, unsigned codePage);
/// `wide` in code page `codePage`; a character it has no form for becomes its default one.
std::string Encode(std::wstring_view wide, unsigned codePage);

std::wstring ToUtf16(std::string_view utf8);
std::string ToUtf8(std::wstring_view utf16);

}  // namespace platform
