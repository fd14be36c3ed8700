// Where a file system refuses to rename over a file (an SFTP server without posix-rename), the old
// file is set aside, the new one takes its name and only then is the old one removed. Each of
// those steps is made to fail here, as the C library's calls: the old bytes always have a name,
// and the report says which.

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

#include "programfile/WriteProgramFile.h"
#include "support/FailingCalls.h"
#include "support/GeneratorTest.h"
#include "support/ProgramFileText.h"
#include "support/TestSupport.h"

namespace programfile {
namespace {

using testsupport::ListNames;
using testsupport::ReadFile;

struct TwoStepCase {
  const char* label;
  const char* failing;  ///< the calls that fail (PlanFailingCalls)
  Step step;            ///< where the generation stopped, kNone where it wrote the file
  int code;             ///< the reason it gives, where it stopped
  const char* left;     ///< what vornex.prg holds: "old", "new" or "" where there is none
  int asideCode;        ///< where the old file is left aside: why; else 0
};

class ReplaceInTwoStepsTest : public testsupport::GeneratorTest,
                              public testing::WithParamInterface<TwoStepCase> {
 protected:
  void TearDown() override { testsupport::PlanFailingCalls(""); }
};

TEST_P(ReplaceInTwoStepsTest, TheOldBytesAlwaysHaveANameAndTheReportSaysWhich) {
  const TwoStepCase& c = GetParam();
  Touch("A1.asc");
  testsupport::WriteFile(m_dir / "vornex.prg", "old");
  const std::string written = testsupport::Block(m_dir / "A1.asc") + testsupport::kTrailerText;

  testsupport::PlanFailingCalls(c.failing);
  const Report report = Generate();
  testsupport::PlanFailingCalls("");

  EXPECT_EQ(report.failedStep, c.step);
  if (c.step != Step::kNone) {
    EXPECT_EQ(report.error.code, c.code);
  }
  const std::string left = *c.left == '\0' ? "" : c.left == std::string("old") ? "old" : written;
  std::set<std::string> names = {"A1.asc"};
  if (*c.left != '\0') names.insert("vornex.prg");
  if (c.asideCode == 0) {
    EXPECT_EQ(report.oldFileAside, "");
    EXPECT_EQ(ListNames(m_dir.Path()), names) << "an entry was added or removed";
  } else {
    // The one name more is the old file's, and the report gives its full path.
    std::set<std::string> more = ListNames(m_dir.Path());
    for (const auto& name : names) EXPECT_EQ(more.erase(name), 1u) << name;
    ASSERT_EQ(more.size(), 1u);
    const std::string aside = *more.begin();
    EXPECT_EQ(aside.compare(0, 11, "vornex.prg."), 0) << aside;
    EXPECT_EQ(ReadFile(m_dir / aside), "old");
    EXPECT_EQ(report.oldFileAside, m_dir / aside);
    EXPECT_EQ(report.asideError.code, c.asideCode);
    EXPECT_FALSE(report.asideError.reason.empty());
  }
  if (*c.left != '\0') {
    EXPECT_EQ(Output(), left);
  }
  EXPECT_EQ(report.drawingCount, c.step == Step::kNone ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ReplaceInTwoStepsTest,
    testing::Values(TwoStepCase{"RefusedWithEEXIST", "rename#1=EEXIST", Step::kNone, 0, "new", 0},
                    TwoStepCase{"RefusedWithEPERM", "rename#1=EPERM", Step::kNone, 0, "new", 0},
                    // Any other refusal is not the file system's rule: no second way is tried.
                    TwoStepCase{"OtherRefusal", "rename#1=EIO", Step::kReplaceFile, EIO, "old", 0},
                    TwoStepCase{"SettingAsideFails", "rename#1=EPERM rename#2=EACCES",
                                Step::kReplaceFile, EPERM, "old", 0},
                    TwoStepCase{"NewFileRefusedOldPutBack", "rename#1=EEXIST rename#3=EIO",
                                Step::kReplaceFile, EIO, "old", 0},
                    TwoStepCase{"OldFileCannotBePutBack",
                                "rename#1=EEXIST rename#3=EIO rename#4=EACCES",
                                Step::kRestoreOldFile, EIO, "", EACCES},
                    TwoStepCase{"OldFileCannotBeRemoved", "rename#1=EEXIST unlink#1=EIO",
                                Step::kNone, 0, "new", EIO}),
    [](const testing::TestParamInfo<TwoStepCase>& row) { return row.param.label; });

}  // namespace
}  // namespace programfile
