// The generator under faults made real: writes cut off at every byte, the process killed at any
// moment, other generators running at once, the directory changing under it. Whatever happens,
// vornex.prg is the old file or the complete new one, and the failure is told.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "programfile/WriteProgramFile.h"
#include "support/GeneratorChild.h"
#include "support/GeneratorTest.h"
#include "support/ProgramFileText.h"
#include "support/TestSupport.h"

namespace programfile {
namespace {

using testsupport::ListNames;
using testsupport::WriteFile;

using testsupport::ChildSetup;
using testsupport::GenerateInChild;
using testsupport::Outcome;
using testsupport::StartGenerator;

class FaultInjectionTest : public testsupport::GeneratorTest {
 protected:
  void Drawings(int count) {
    for (int i = 0; i < count; ++i) Touch("drawing-number-" + std::to_string(i) + ".asc");
  }
  // Removes what a killed generator could not: its temporary file.
  void RemoveTemporaries() {
    for (const auto& name : ListNames(m_dir.Path())) {
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
        unlink((m_dir / name).c_str());
      }
    }
  }
};

TEST_F(FaultInjectionTest, WriteCutOffAtEveryByteLeavesTheOldFile) {
  Drawings(30);
  ASSERT_TRUE(Generate().Succeeded());
  const std::size_t size = Output().size();
  ASSERT_GT(size, 2000u);
  WriteFile(m_dir / "vornex.prg", "the user's old file");
  const auto before = ListNames(m_dir.Path());

  const std::string expected = Outcome(Step::kWriteFile, EFBIG);
  for (std::size_t limit = 0; limit < size; ++limit) {
    ChildSetup capped;
    capped.fileSizeLimit = limit;
    ASSERT_EQ(GenerateInChild(m_dir.Path(), capped), expected) << "cut off at byte " << limit;
    ASSERT_EQ(ListNames(m_dir.Path()), before) << "cut off at byte " << limit;
    ASSERT_EQ(Output(), "the user's old file") << "cut off at byte " << limit;
  }
}

TEST_F(FaultInjectionTest, KilledAtAnyMomentLeavesTheOldOrTheWholeNewFile) {
  Drawings(20000);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Generate().Succeeded());
  const auto duration = std::chrono::steady_clock::now() - start;
  const std::string newFile = Output();
  const std::string oldFile = "the user's old file";

  int old = 0;
  int complete = 0;
  constexpr int kMoments = 40;
  for (int moment = 0; moment <= kMoments; ++moment) {
    WriteFile(m_dir / "vornex.prg", oldFile);
    const pid_t pid = StartGenerator(m_dir.Path(), {}, -1);
    // Spread over twice the generation's time: a child also needs time to start.
    std::this_thread::sleep_for(duration * 2 * moment / kMoments);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string after = Output();
    ASSERT_TRUE(after == oldFile || after == newFile)
        << "killed at " << moment << "/" << kMoments << ": a file of " << after.size() << " bytes";
    ++(after == oldFile ? old : complete);
    RemoveTemporaries();
  }
  // Both ends were reached, so the kills did fall inside the generation.
  EXPECT_GT(old, 0);
  EXPECT_GT(complete, 0);
}

TEST_F(FaultInjectionTest, GeneratorsRunningAtOnceLeaveOneCompleteFile) {
  Drawings(2000);
  ASSERT_TRUE(Generate().Succeeded());
  const std::string expected = Output();
  const auto names = ListNames(m_dir.Path());

  for (int round = 0; round < 20; ++round) {
    WriteFile(m_dir / "vornex.prg", "old");
    std::vector<pid_t> pids;
    pids.reserve(6);
    for (int i = 0; i < 6; ++i) pids.push_back(StartGenerator(m_dir.Path(), {}, -1));
    for (const pid_t pid : pids) {
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(Output(), expected) << "round " << round;
    ASSERT_EQ(ListNames(m_dir.Path()), names) << "round " << round;
  }
}

TEST_F(FaultInjectionTest, NamesChangingWhileListedGiveAValidFileOrAFailure) {
  Drawings(3000);
  const pid_t churner = fork();
  ASSERT_GE(churner, 0);
  if (churner == 0) {
    // Adds and removes drawings as fast as it can, until it is stopped.
    for (unsigned i = 0;; ++i) {
      const std::string name = m_dir / ("churn-" + std::to_string(i % 500) + ".asc");
      if (i % 1000 < 500) {
        WriteFile(name, "x");
      } else {
        unlink(name.c_str());
      }
    }
  }
  // Stopped however the test ends: an ASSERT returns early, and a churner left running would
  // go on filling the directory.
  struct StopChurner {
    pid_t pid;
    ~StopChurner() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } stop{churner};
  int failures = 0;
  for (int run = 0; run < 30; ++run) {
    const Report report = Generate();
    if (!report.Succeeded()) {
      EXPECT_EQ(report.failedStep, Step::kListDirectory) << report.error.reason;
      ++failures;
      continue;
    }
    const auto paths = testsupport::ParseDrawingPaths(Output());
    ASSERT_EQ(paths.size(), report.drawingCount);
    ASSERT_GE(paths.size(), 3000u);  // the drawings that stayed are all there
  }
  EXPECT_LT(failures, 30);
}

}  // namespace
}  // namespace programfile
