// Where the framework puts a dialog that gives no position of its own: centred in the work area
// and kept inside it, to the pixel as Windows' dialog manager does it, on every backend.

#include <gtest/gtest.h>

#include <string>

#include "framework/afxwin.h"

namespace {

struct PlacementCase {
  const char* label;
  RECT workArea;
  LONG width;
  LONG height;
  LONG x;  // worked out by hand from the dialog manager's formula
  LONG y;
};

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, CentresAsTheDialogManagerDoes) {
  const PlacementCase& c = GetParam();
  const POINT at = AfxCenteredPosition(c.workArea, c.width, c.height);
  EXPECT_EQ(at.x, c.x);
  EXPECT_EQ(at.y, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    WorkAreas, PlacementTest,
    testing::Values(
        // 512 - 150 and 384 - 85: the halves are rounded down apart, not the difference.
        PlacementCase{"OddWidthOnAScreen", {0, 0, 1024, 768}, 301, 170, 362, 299},
        PlacementCase{"TaskBarAtTheTop", {0, 30, 1024, 768}, 480, 170, 272, 314},
        PlacementCase{"SecondMonitorToTheLeft", {-1280, 0, 0, 1024}, 480, 170, -880, 427},
        PlacementCase{
            "HalvesOfANegativeAreaRoundTowardZero", {-1025, 0, 0, 768}, 301, 171, -662, 299},
        PlacementCase{"WiderThanTheAreaKeepsItsLeftEdgeIn", {0, 0, 400, 300}, 480, 170, 0, 65},
        PlacementCase{"TallerThanTheAreaKeepsItsTopEdgeIn", {0, 0, 800, 100}, 100, 170, 350, 0},
        PlacementCase{"ExactlyTheArea", {10, 20, 490, 190}, 480, 170, 10, 20}),
    [](const testing::TestParamInfo<PlacementCase>& row) { return row.param.label; });

// The box of a summary and its details, from what a backend measures: a Chinese summary of two
// lines at 500 pixels, and lists of `lines` lines of 16 pixels.
AfxDetailsBoxMetrics Metrics(LONG lines) {
  AfxDetailsBoxMetrics m;
  m.frameWidth = 8;
  m.frameHeight = 30;
  m.margin = 10;
  m.iconSize = 32;
  m.textWidth = 600;
  m.buttonWidth = 80;
  m.buttonHeight = 24;
  m.leastDetailsHeight = 3 * 16 + 6;
  m.mostDetailsHeight = 24 * 16 + 6;
  m.summaryHeight = [](LONG width) { return width >= 500 ? 32 : 48; };
  m.detailsHeight = [lines](LONG) { return lines * 16 + 6; };
  return m;
}

struct DetailsBoxCase {
  const char* label;
  RECT workArea;
  LONG lines;
  RECT window;  // worked out by hand
  LONG detailsHeight;
};

class DetailsBoxTest : public testing::TestWithParam<DetailsBoxCase> {};

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

TEST_P(DetailsBoxTest, FitsTheWorkAreaWithOKInsideAndTheTextAreaAsTallAsItMayBe) {
  const DetailsBoxCase& c = GetParam();
  const AfxDetailsBoxLayout layout = AfxLayOutDetailsBox(c.workArea, Metrics(c.lines));
  EXPECT_EQ(layout.window.left, c.window.left);
  EXPECT_EQ(layout.window.top, c.window.top);
  EXPECT_EQ(layout.window.right, c.window.right);
  EXPECT_EQ(layout.window.bottom, c.window.bottom);
  EXPECT_EQ(Height(layout.details), c.detailsHeight);
  // The client area holds every part, OK last, at the bottom right.
  const LONG clientWidth = Width(layout.window) - 8;
  const LONG clientHeight = Height(layout.window) - 30;
  EXPECT_EQ(layout.button.right, clientWidth - 10);
  EXPECT_EQ(layout.button.bottom, clientHeight - 10);
  EXPECT_EQ(Height(layout.button), 24);
  EXPECT_LE(layout.summary.bottom, layout.details.top);
  EXPECT_LE(layout.details.bottom, layout.button.top);
  EXPECT_EQ(layout.details.right, clientWidth - 10);
}

INSTANTIATE_TEST_SUITE_P(
    WorkAreas, DetailsBoxTest,
    testing::Values(
        // 620 + 8 wide; 10 + 32 + 10 + 54 + 10 + 24 + 10 + 30 = 180 tall: the least text area.
        DetailsBoxCase{
            "AFewLinesGetTheLeastTextArea", {0, 0, 1024, 768}, 1, {198, 294, 826, 474}, 54},
        // 24 lines of the 300 wanted: 10 + 32 + 10 + 390 + 10 + 24 + 10 + 30 = 516.
        DetailsBoxCase{
            "ManyLinesGetTheMostAndNoMore", {0, 0, 1024, 768}, 300, {198, 126, 826, 642}, 390},
        // 480 tall: the text area gives way, 480 - 126 = 354, and the window fills the height.
        DetailsBoxCase{
            "ASmallScreenShortensTheTextArea", {0, 0, 800, 480}, 300, {86, 0, 714, 480}, 354},
        // Narrower than the text would like: 400 - 8 - 20 = 372 wide, where the summary takes
        // three lines; 10 + 48 + 10 + 284 + 10 + 24 + 10 + 30 = 426 in 426.
        DetailsBoxCase{"ANarrowScreenNarrowsTheBox", {0, 0, 400, 426}, 300, {0, 0, 400, 426}, 284},
        // Below the task bar, on a monitor to the left of the primary one.
        DetailsBoxCase{
            "ASecondMonitorsWorkArea", {-1280, 40, 0, 1024}, 300, {-954, 274, -326, 790}, 390},
        // Smaller than the box can be: the summary cut to the icon's height, the text area to
        // what is left, 150 - 94 - 32 = 24; never larger than the area, OK inside it still.
        DetailsBoxCase{
            "ATinyScreenKeepsTheWindowInsideIt", {0, 0, 320, 150}, 300, {0, 0, 320, 150}, 24}),
    [](const testing::TestParamInfo<DetailsBoxCase>& row) { return row.param.label; });

struct FitsCase {
  const char* label;
  std::string text;
  bool fits;
};

class FitsMessageBoxTest : public testing::TestWithParam<FitsCase> {};

TEST_P(FitsMessageBoxTest, OnlyAFewLinesAsTheyWrapReadInAPlainMessageBox) {
  EXPECT_EQ(AfxFitsMessageBox(GetParam().text), GetParam().fits);
}

std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i == 0 ? "" : "\n") + line;
  return text;
}

std::string Repeated(int count, const std::string& unit) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FitsMessageBoxTest,
    testing::Values(FitsCase{"OneLine", "已生成/home/me/dwg/vornex.prg。", true},
                    FitsCase{"FourteenLines", Lines(14, "a line"), true},
                    FitsCase{"FifteenLines", Lines(15, "a line"), false},
                    // 14 rows of 60 columns, then one column more.
                    FitsCase{"ALongLineWrapsIntoRows", Repeated(14 * 60, "a"), true},
                    FitsCase{"ALongLineOneColumnTooMany", Repeated(14 * 60 + 1, "a"), false},
                    // A Chinese character takes two columns: 30 a row.
                    FitsCase{"ChineseTakesTwoColumns", Repeated(14 * 30, "图"), true},
                    FitsCase{"ChineseOneTooMany", Repeated(14 * 30 + 1, "图"), false},
                    FitsCase{"EmptyLinesCount", Lines(15, ""), false}),
    [](const testing::TestParamInfo<FitsCase>& row) { return row.param.label; });

}  // namespace
