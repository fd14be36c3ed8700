// A listing that fails part-way, on every platform: the one failure a real file system cannot be
// made to produce on cue, so the listing alone is faked and everything else is real.

#include <gtest/gtest.h>

#include "programfile/WriteProgramFile.h"
#include "support/CutShortListing.h"
#include "support/GeneratorTest.h"

namespace programfile {
namespace {

class ListingFailsTest : public testsupport::GeneratorTest,
                         public testing::WithParamInterface<std::size_t> {};

TEST_P(ListingFailsTest, ListCutShortIsAFailureNotAShorterFile) {
  for (int i = 0; i < 5; ++i) Touch("D" + std::to_string(i) + ".asc");
  testsupport::WriteFile(m_dir / "vornex.prg", "old");
  const auto before = testsupport::ListNames(m_dir.Path());

  testsupport::ListingFailsAfter fileSystem(GetParam());
  testsupport::ScopedWorkingDirectory inside(m_dir.Path());
  const Report report = WriteProgramFile(fileSystem);

  EXPECT_EQ(report.failedStep, Step::kListDirectory);
  EXPECT_EQ(report.error.code, EIO);
  EXPECT_EQ(report.drawingCount, 0u);
  ExpectNothingChanged(before, "old");
}

INSTANTIATE_TEST_SUITE_P(AfterEntries, ListingFailsTest, testing::Values(0, 2));

}  // namespace
}  // namespace programfile
