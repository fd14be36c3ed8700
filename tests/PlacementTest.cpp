// Where the framework puts a dialog that gives no position of its own: centred in the work area
// and kept inside it, to the pixel as Windows' dialog manager does it, on every backend.

#include <gtest/gtest.h>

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

}  // namespace
