// A generation that fails removes its temporary file, also where the file system refuses the
// removal for a while: a share through FUSE (smbnetfs) says EBUSY until the close of the file,
// which FUSE sends on without waiting, has reached the server.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "programfile/WriteProgramFile.h"
#include "support/FailingCalls.h"
#include "support/GeneratorChild.h"
#include "support/GeneratorTest.h"
#include "support/TestSupport.h"

namespace programfile {
namespace {

using testsupport::ChildSetup;
using testsupport::GenerateInChild;
using testsupport::ListNames;
using testsupport::Outcome;

struct RemovalCase {
  const char* label;
  rlim_t room;          ///< what the file may take: RLIM_INFINITY, or so little that writing fails
  const char* failing;  ///< the calls that fail (PlanFailingCalls)
  Step step;            ///< where the generation stops
  int code;             ///< and why
};

class TemporaryRemovalTest : public testsupport::GeneratorTest,
                             public testing::WithParamInterface<RemovalCase> {
 protected:
  void TearDown() override { testsupport::PlanFailingCalls(""); }
};

TEST_P(TemporaryRemovalTest, NothingIsLeftBesideTheOldFile) {
  const RemovalCase& c = GetParam();
  for (int i = 0; i < 20; ++i) Touch("drawing-number-" + std::to_string(i) + ".asc");
  testsupport::WriteFile(m_dir / "vornex.prg", "old");
  const auto before = ListNames(m_dir.Path());

  // Planned here, the child inherits the plan.
  testsupport::PlanFailingCalls(c.failing);
  ChildSetup setup;
  setup.fileSizeLimit = c.room;
  EXPECT_EQ(GenerateInChild(m_dir.Path(), setup), Outcome(c.step, c.code));
  testsupport::PlanFailingCalls("");

  ExpectNothingChanged(before, "old");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, TemporaryRemovalTest,
    testing::Values(
        RemovalCase{"WriteFailsRemovalBusyOnce", 0, "unlink#1=EBUSY", Step::kWriteFile, EFBIG},
        RemovalCase{"WriteFailsRemovalBusyAWhile", 0,
                    "unlink#1=EBUSY unlink#2=EBUSY unlink#3=EBUSY unlink#4=EBUSY unlink#5=EBUSY "
                    "unlink#6=EBUSY unlink#7=EBUSY unlink#8=EBUSY unlink#9=EBUSY unlink#10=EBUSY",
                    Step::kWriteFile, EFBIG},
        RemovalCase{"ReplacementRefusedRemovalBusy", RLIM_INFINITY, "rename#1=EIO unlink#1=EBUSY",
                    Step::kReplaceFile, EIO}),
    [](const testing::TestParamInfo<RemovalCase>& row) { return row.param.label; });

}  // namespace
}  // namespace programfile
