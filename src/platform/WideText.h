#pragma once

// Windows keeps text in UTF-16; everything the program shows is UTF-8, as on Linux. These carry
// it across at each call of the wide-character API. Windows only.

#include <string>
#include <string_view>

namespace platform {

/// `utf8` in UTF-16. A byte that is no part of a UTF-8 character becomes U+FFFD (XP drops it);
/// the program's own texts never hold one.
std::wstring ToUtf16(std::string_view utf8);
/// `utf16` in UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::wstring_view utf16);

}  // namespace platform
