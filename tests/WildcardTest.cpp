/*
 * Checks MatchesWildcard against a table of patterns and names. Each row becomes a test of its
 * own, which hands the pattern and name to the matcher and compares its answer with the one the
 * row expects. The rows share no state, so a new case needs only a new row.
 */
#include <gtest/gtest.h>

#include "platform/Wildcard.h"

namespace platform {
namespace {

struct WildcardCase {
  // Ends the generated test's name, so it must be unique in the table and hold only letters and
  // digits.
  const char* label;
  const char* pattern;
  const char* name;
  bool matches;
};

class WildcardTest : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTest, MatchesAsTheWindowsSearchDoes) {
  EXPECT_EQ(MatchesWildcard(GetParam().pattern, GetParam().name), GetParam().matches);
}

// The pattern must cover the whole name; ASCII letters match in either case, while C3 A9 does not
// match C3 89. With "a*ab" and "ab", the head takes the a, and the one byte left cannot hold the
// tail "ab". With "*a*b" and "xaybzb", the second star must stretch past the b at index 3 to the
// last one, at index 5.
INSTANTIATE_TEST_SUITE_P(
    Drawings, WildcardTest,
    testing::Values(WildcardCase{"Lower", "*.asc", "A1.asc", true},
                    WildcardCase{"Upper", "*.asc", "A1.ASC", true},
                    WildcardCase{"Mixed", "*.asc", "a.AsC", true},
                    WildcardCase{"OnlyExtension", "*.asc", ".asc", true},
                    WildcardCase{"DotsInside", "*.asc", "v1.2.asc", true},
                    WildcardCase{"ExtensionTwice", "*.asc", "a.asc.asc", true},
                    WildcardCase{"Chinese", "*.asc", "\xE5\x9B\xBE.asc", true},
                    WildcardCase{"Shorter", "*.asc", "asc", false},
                    WildcardCase{"NoDot", "*.asc", "aasc", false},
                    WildcardCase{"Followed", "*.asc", "a.asc.txt", false},
                    WildcardCase{"TrailingSpace", "*.asc", "a.asc ", false},
                    WildcardCase{"Truncated", "*.asc", "a.as", false},
                    WildcardCase{"Longer", "*.asc", "a.ascii", false},
                    WildcardCase{"Empty", "*.asc", "", false},
                    WildcardCase{"OurTemporary", "*.asc", "vornex.prg.Xasc12.tmp", false},
                    WildcardCase{"NonAsciiNotFolded", "*.\xC3\xA9", "a.\xC3\x89", false},
                    WildcardCase{"QuestionMark", "?.asc", "b.asc", true},
                    WildcardCase{"QuestionMarkIsOneByte", "?.asc", "bb.asc", false},
                    WildcardCase{"StarBacktracks", "*a*b", "xaybzb", true},
                    WildcardCase{"StarBacktracksAndFails", "*a*b", "xaybzc", false},
                    WildcardCase{"StarAlone", "*", "", true},
                    WildcardCase{"NoStar", "a?c", "ABC", true},
                    WildcardCase{"NoStarLonger", "a?c", "abcd", false},
                    WildcardCase{"StarsTogether", "**.asc", "a.asc", true},
                    WildcardCase{"TailOverlapsHead", "a*ab", "ab", false},
                    WildcardCase{"HeadBeforeTheTail", "a*b*c", "abc", true},
                    WildcardCase{"HeadMissing", "a*b*c", "xbc", false},
                    WildcardCase{"QuestionMarkInTheTail", "*.as?", "a.asx", true}),
    [](const testing::TestParamInfo<WildcardCase>& row) { return row.param.label; });

}  // namespace
}  // namespace platform
