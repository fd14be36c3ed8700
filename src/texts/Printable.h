// A text as a terminal or a message box can show it: what is no printable character, escaped.
#pragma once

#include <string>
#include <string_view>

namespace texts {

/// `text` as a person can be shown it in the current C locale (LC_CTYPE): decoded in the locale's
/// code set, each printable character as it is, and every other byte escaped as \xNN: C0, DEL,
/// the C1 controls and whatever else is no printable character of the code set, and every byte
/// that is no part of a character (in C and POSIX, every byte above 0x7F). Where the C library's
/// wide characters are not Unicode (Windows), the names are the ANSI code page's, shown through
/// the wide-character API, and only C0 and DEL are escaped.
std::string Printable(std::string_view text);

}  // namespace texts
