// The generator under faults made real: writes cut off at every byte, the process killed at any
// moment, other generators running at once, the directory changing under it. Whatever happens,
// vornex.prg is the old file or the complete new one, and the failure is told.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <set>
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

constexpr std::size_t kFlushSize = std::size_t{64} * 1024;  // what the generator writes at once
constexpr std::size_t kPage = 4096;                         // what a tmpfs gives out at once

// The generator on a real full disk: in a child with a mount namespace of its own, a tmpfs over
// `directory` (hidden from everyone else), holding `names` and an old vornex.prg, with `freePages`
// pages left for the new file. Returns the Outcome, then " kept" if the child found the old file
// and the names as they were.
std::string OnAFullDisk(const std::string& directory, const std::set<std::string>& names,
                        std::size_t freePages) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string size = "size=" + std::to_string((freePages + 1) * kPage);  // + the old file
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("vornex-test", directory.c_str(), "tmpfs", 0, size.c_str()) != 0) {
      _exit(7);
    }
    if (chdir(directory.c_str()) != 0) _exit(5);
    for (const std::string& name : names) WriteFile(name, name == "vornex.prg" ? "old" : "");
    const Report report = WriteProgramFile();
    std::string result = Outcome(report.failedStep, report.error.code);
    if (!report.Succeeded() && ListNames(directory) == names &&
        testsupport::ReadFile(directory + "/vornex.prg") == "old") {
      result += " kept";
    }
    if (write(fds[1], result.data(), result.size()) < 0) _exit(6);
    _exit(0);
  }
  close(fds[1]);
  return testsupport::AwaitResult(pid, fds[0]);
}

// Writes that stop short, by a file size limit (EFBIG) and on a real full disk (ENOSPC), below,
// at and above the sizes where the generator writes out what it holds, and at the file's end:
// wherever they stop, the old file stays and nothing is left beside it. A file a byte larger
// than the room is the first that fits.
TEST_F(FaultInjectionTest, WriteStoppedShortAnywhereLeavesTheOldFile) {
  Drawings(2500);
  ASSERT_TRUE(Generate().Succeeded());
  const std::size_t size = Output().size();
  ASSERT_GT(size, 3 * kFlushSize) << "the file must cross more than two flushes";
  WriteFile(m_dir / "vornex.prg", "old");
  const auto before = ListNames(m_dir.Path());

  const struct {
    const char* where;
    std::size_t room;  ///< bytes the new file may take
  } rows[] = {
      {"nothing", 0},
      {"one byte", 1},
      {"a page", kPage},
      {"just below the first flush", kFlushSize - 1},
      {"at the first flush", kFlushSize},
      {"just above the first flush", kFlushSize + 1},
      {"just below the second flush", 2 * kFlushSize - 1},
      {"at the second flush", 2 * kFlushSize},
      {"just above the second flush", 2 * kFlushSize + 1},
      {"the whole file less a byte", size - 1},
  };
  const std::string capped = Outcome(Step::kWriteFile, EFBIG);
  const std::string full = Outcome(Step::kWriteFile, ENOSPC) + " kept";
  const bool mayMount = geteuid() == 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.where) + ", " + std::to_string(row.room) + " of " +
                 std::to_string(size) + " bytes");
    ChildSetup limit;
    limit.fileSizeLimit = row.room;
    EXPECT_EQ(GenerateInChild(m_dir.Path(), limit), capped);
    ExpectNothingChanged(before, "old");
    if (mayMount) {
      // Whole pages only: the largest number of them that the room holds.
      EXPECT_EQ(OnAFullDisk(m_dir.Path(), before, row.room / kPage), full);
    }
  }
  ChildSetup exact;
  exact.fileSizeLimit = size;
  EXPECT_EQ(GenerateInChild(m_dir.Path(), exact), Outcome(Step::kNone, 0));
  EXPECT_EQ(Output().size(), size);
  if (mayMount) {
    EXPECT_EQ(OnAFullDisk(m_dir.Path(), before, (size + kPage - 1) / kPage),
              Outcome(Step::kNone, 0));
  }
  VORNEX_REQUIRE(mayMount,
                 "the full disk needs root, for a mount namespace and a tmpfs of its own");
}

// Every byte of a small file, where each block and the trailer are cut in every place.
TEST_F(FaultInjectionTest, WriteCutOffAtEveryByteOfASmallFileLeavesTheOldFile) {
  Drawings(3);
  ASSERT_TRUE(Generate().Succeeded());
  const std::size_t size = Output().size();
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
