// The columns a line takes on a terminal, which the progress line pads and clears by: wide
// characters, combining marks and bytes that are no character, in the locales the tests speak.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "cli/Progress.h"
#include "support/TestSupport.h"

namespace {

struct ColumnsCase {
  const char* locale;  ///< its code set is the text's; on Windows the text is UTF-8 always
  const char* label;
  std::string text;
  std::size_t columns;
};

const ColumnsCase kCases[] = {
    {"C.UTF-8", "ASCII", "12 folders walked, 3 drawings found...", 38},
    {"C.UTF-8", "Chinese", "\xE5\xB7\xB2\xE9\x81\x8D\xE5\x8E\x86", 6},
    {"C.UTF-8", "fullwidth comma between digits", "1\xEF\xBC\x8C 2", 5},
    {"C.UTF-8", "a combining acute accent", "e\xCC\x81", 1},
    {"C.UTF-8", "a byte that starts no character, before others", "\x80 A", 3},
    {"C.UTF-8", "a byte that is never UTF-8, before others", "\xFF A", 3},
    {"zh_CN.UTF-8", "Chinese", "\xE5\xB7\xB2\xE9\x81\x8D\xE5\x8E\x86 3", 8},
    {"zh_CN.GBK", "Chinese", "\xD2\xD1\xB1\xE9\xC0\xFA 3", 8},
    {"zh_CN.GB18030", "Chinese", "\xD2\xD1\xB1\xE9\xC0\xFA 3", 8},
};

TEST(ColumnsTest, CountsWhatATerminalShows) {
#if defined(__STDC_ISO_10646__)
  for (const char* locale : {"zh_CN.UTF-8", "zh_CN.GBK", "zh_CN.GB18030"}) {
    VORNEX_REQUIRE(testsupport::HasLocale(locale),
                   std::string(locale) + " is not generated (scripts/setup generates it)");
  }
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
#endif
  for (const ColumnsCase& row : kCases) {
    SCOPED_TRACE(std::string(row.locale) + ": " + row.label);
#if defined(__STDC_ISO_10646__)
    ASSERT_NE(std::setlocale(LC_CTYPE, row.locale), nullptr);
#else
    if (std::string(row.locale).find("UTF-8") == std::string::npos) continue;
#endif
    EXPECT_EQ(cli::Columns(row.text), row.columns);
  }
#if defined(__STDC_ISO_10646__)
  std::setlocale(LC_CTYPE, before.c_str());
#endif
}

}  // namespace
