// vornexgen's texts in the user's language. English is the source; the Simplified Chinese texts
// come from po/zh_CN.po: through gettext on Linux, from the executable's string table on Windows.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "texts/Inserts.h"

namespace cli {

/// Picks the language once, before anything is said: on Linux from the locale (LANGUAGE, LC_ALL,
/// LC_MESSAGES, LANG), on Windows from the console's output code page (936 speaks Chinese).
void SetUpLanguage();

/// `english` in the user's language, as the user is shown text: UTF-8 on Windows, the locale's
/// encoding elsewhere.
std::string Tr(const char* english);
/// The form of `singular` / `plural` for `count`, in the user's language.
std::string TrPlural(const char* singular, const char* plural, std::size_t count);

/// `pattern` with %1 to %9 replaced, as the framework fills its message texts.
using texts::Fill;

}  // namespace cli
