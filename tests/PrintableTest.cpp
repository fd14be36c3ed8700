// What a person is shown of a name: one rule in every code set of the C library's (UTF-8, GBK,
// GB18030, Latin-1, ASCII in C and POSIX): a printable character of the code set as it is, every
// other byte escaped.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "support/TestSupport.h"
#include "texts/Printable.h"

namespace texts {
namespace {

// One row: a name's raw bytes and what must be shown of them while `locale` rules. The same bytes
// may stand in several rows, as the answer hangs on the code set: E9 9B B6 loses only its middle
// byte to an escape in Latin-1, but all three in C.
struct PrintableCase {
  const char* locale;
  const char* label;
  // A std::string, not a C string, so that a row can hold a NUL: "a\0b" is built with its length,
  // 3.
  std::string text;
  // An escape is a backslash, an x and two upper-case hex digits for one byte; a character that is
  // not printable has each of its bytes escaped, even the ASCII digits inside a four-byte GB18030
  // one (0x30 becomes \x30).
  std::string shown;
};

// Some literals are split because a hex escape takes in every hex digit that follows: "\x9B" and
// "31m" in one piece would be read as a single, too large escape.
const PrintableCase kCases[] = {
    {"C.UTF-8", "plain", "A1.asc", "A1.asc"},
    {"C.UTF-8", "C0 at its edge", "a\x1F b", "a\\x1F b"},
    {"C.UTF-8", "tilde and delete", "~\x7F", "~\\x7F"},
    {"C.UTF-8", "first C1, U+0080", "a\xC2\x80z", "a\\xC2\\x80z"},
    {"C.UTF-8", "CSI, U+009B",
     "\xC2\x9B"
     "31m",
     "\\xC2\\x9B"
     "31m"},
    {"C.UTF-8", "OSC, U+009D",
     "\xC2\x9D"
     "0;x\x07",
     "\\xC2\\x9D"
     "0;x\\x07"},
    {"C.UTF-8", "last C1, U+009F", "\xC2\x9F", "\\xC2\\x9F"},
    {"C.UTF-8", "no-break space, U+00A0", "\xC2\xA0", "\xC2\xA0"},
    {"C.UTF-8", "Chinese", "\xE5\x9B\xBE\xE7\xBA\xB8.asc", "\xE5\x9B\xBE\xE7\xBA\xB8.asc"},
    {"C.UTF-8", "a lone C1 byte",
     "a\x9B"
     "b",
     "a\\x9Bb"},
    {"C.UTF-8", "GBK bytes", "\xD6\xD0\xCE\xC4", "\\xD6\\xD0\\xCE\\xC4"},
    {"C.UTF-8", "cut short at the end", "a\xE5\x9B", "a\\xE5\\x9B"},
    {"C.UTF-8", "cut short before ASCII",
     "\xE5\x9B"
     "b",
     "\\xE5\\x9Bb"},
    {"C.UTF-8", "overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
    {"C.UTF-8", "not UTF-8 at all", "\xFF\xFE", "\\xFF\\xFE"},
    {"C.UTF-8", "a NUL", std::string("a\0b", 3), "a\\x00b"},
    {"C.UTF-8", "no character yet, U+0378", "\xCD\xB8", "\\xCD\\xB8"},
    {"zh_CN.GBK", "GBK Chinese", "\xCD\xBC\xD6\xBD.asc", "\xCD\xBC\xD6\xBD.asc"},
    {"zh_CN.GBK", "GBK with a trail byte below 0x80", "\x81\x40", "\x81\x40"},
    {"zh_CN.GBK", "a lead byte alone at the end", "a\x81", "a\\x81"},
    {"zh_CN.GBK", "a byte GBK lacks",
     "\xFF"
     "a",
     "\\xFFa"},
    {"zh_CN.GBK", "C0", "\x1B[2J", "\\x1B[2J"},
    {"zh_CN.GB18030", "four bytes, U+00A0", "\x81\x30\x84\x32", "\x81\x30\x84\x32"},
    {"zh_CN.GB18030", "CSI in four bytes, U+009B", "a\x81\x30\x83\x37", "a\\x81\\x30\\x83\\x37"},
    {"de_DE.ISO-8859-1", "letters of the code set", "\xE9t\xE9 \xFF", "\xE9t\xE9 \xFF"},
    {"de_DE.ISO-8859-1", "no-break space", "\xA0", "\xA0"},
    {"de_DE.ISO-8859-1", "C1 controls", "\x80\x9B\x9F", "\\x80\\x9B\\x9F"},
    {"de_DE.ISO-8859-1", "UTF-8 Chinese, byte by byte", "\xE9\x9B\xB6", "\xE9\\x9B\xB6"},
    {"de_DE.ISO-8859-1", "C0", "a\tb", "a\\x09b"},
    {"C", "ASCII", "a b~", "a b~"},
    {"C", "UTF-8 Chinese", "\xE9\x9B\xB6\xE4\xBB\xB6", "\\xE9\\x9B\\xB6\\xE4\\xBB\\xB6"},
    {"C", "C1 bytes", "\x80\x9B\x9F", "\\x80\\x9B\\x9F"},
    {"C", "UTF-8 CSI", "\xC2\x9B", "\\xC2\\x9B"},
    {"C", "Latin-1 letters", "\xA0\xE9\xFF", "\\xA0\\xE9\\xFF"},
    {"C", "C0 and delete", "\t\x7F", "\\x09\\x7F"},
    {"POSIX", "UTF-8 Chinese beside ASCII", "A\xE9\x9B\xB6.asc", "A\\xE9\\x9B\\xB6.asc"},
    {"POSIX", "GBK Chinese", "\xCD\xBC", "\\xCD\\xBC"},
};

TEST(PrintableTest, EscapesEveryByteThatIsNoPrintableCharacterOfTheLocalesCodeSet) {
  for (const char* locale : {"zh_CN.GBK", "zh_CN.GB18030", "de_DE.ISO-8859-1"}) {
    VORNEX_REQUIRE(testsupport::HasLocale(locale),
                   std::string(locale) + " is not generated (scripts/setup generates it)");
  }
  // Copied at once, since a later setlocale may overwrite the string it returned.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  for (const PrintableCase& row : kCases) {
    // Labels such as "C0" recur, so the locale is named too.
    SCOPED_TRACE(std::string(row.locale) + ": " + row.label);
    // Were a locale refused, the previous row's would stay in force and the row be judged by the
    // wrong code set.
    ASSERT_NE(std::setlocale(LC_CTYPE, row.locale), nullptr);
    // The locale is not passed: Printable goes by the process's LC_CTYPE, set just above.
    EXPECT_EQ(Printable(row.text), row.shown);
  }
  // The locale belongs to the whole process, so later tests would otherwise run under the last
  // row's.
  std::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace
}  // namespace texts
