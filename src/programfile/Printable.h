#pragma once

#include <string>
#include <string_view>

namespace programfile {

/// `text` as a person can be shown it in the current C locale (LC_CTYPE): every control character
/// escaped as \xNN, byte by byte, everything else unchanged. C0 and DEL always. In a locale of
/// many bytes a character (UTF-8, GBK, GB18030), also the C1 controls (U+0080 to U+009F) and every
/// byte that is no part of a character of its code set; in a locale of one byte a character, the
/// bytes 0x80 to 0x9F, the C1 controls of ISO 8859 and what a UTF-8 terminal takes them for.
/// Where the C library's wide characters are not Unicode (Windows), the names are the ANSI code
/// page's and only C0 and DEL are escaped.
std::string Printable(std::string_view text);

}  // namespace programfile
