// vornexgen -r at a terminal and under signals: its line of progress, drawn and cleared, and a
// walk ended by Ctrl+C, kill or a closed terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "programfile/WriteProgramFile.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::RunOptions;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;

const std::string kProgram = VORNEXGEN_PATH;
// Each listing call this long: as long as a walk of the slow tree takes, when its folders are
// listed several at once as on a share, for a progress line to come up and a signal to find it.
constexpr const char* kSlowListing = "480";

// A sanitized build wants its runtime first among the libraries; the preloaded one comes first.
std::string AsanOptionsBesidePreload() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string(options != nullptr && *options != '\0' ? std::string(options) + ":" : "") +
         "verify_asan_link_order=0";
}

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  WriteFile(path.string(), "drawing");
}

}  // namespace

namespace {

struct TerminalResult {
  int exitCode = -1;
  int signal = 0;        ///< the signal that ended it, if one did
  std::string terminal;  ///< what standard error (and with `outputOnTerminal`, output) showed
  std::string out;       ///< standard output, where it went to a pipe
};

// Runs vornexgen with standard error on a pseudo-terminal, its listing slowed down; with
// `signalNumber`, sends it that signal once its line of progress shows.
TerminalResult RunOnTerminal(const std::vector<std::string>& args, bool outputOnTerminal,
                             const char* locale = "C.UTF-8", int signalNumber = 0) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    if (!outputOnTerminal) dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    setenv("LD_PRELOAD", SLOWLISTING_PATH, 1);
    setenv("ASAN_OPTIONS", AsanOptionsBesidePreload().c_str(), 1);
    setenv("VORNEX_SLOW_LISTING", kSlowListing, 1);
    setenv("LC_ALL", locale, 1);
    std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(kProgram.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  TerminalResult result;
  char buffer[4096];
  // The terminal until the program has closed it (EIO), then its output pipe.
  bool sent = false;
  for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) {
    result.terminal.append(buffer, got);
    if (signalNumber != 0 && !sent && result.terminal.find(" walked, ") != std::string::npos) {
      sent = kill(child, signalNumber) == 0;
    }
  }
  for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    result.out.append(buffer, got);
  close(master);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

// Whether the terminal ends with the last line drawn cleared: spaces over all its columns, and
// the cursor back at its start, so that the shell's prompt starts on an empty line.
testing::AssertionResult EndsCleared(const std::string& terminal) {
  if (terminal.size() < 2 || terminal.back() != '\r') {
    return testing::AssertionFailure() << "it does not end at the line's start: " << terminal;
  }
  const std::size_t clear = terminal.rfind('\r', terminal.size() - 2);
  const std::size_t last = clear == std::string::npos || clear == 0
                               ? std::string::npos
                               : terminal.rfind('\r', clear - 1);
  if (last == std::string::npos) return testing::AssertionFailure() << "no line: " << terminal;
  const std::string line = terminal.substr(last + 1, clear - last - 1);
  const std::string clearing = terminal.substr(clear + 1, terminal.size() - clear - 2);
  if (clearing.find_first_not_of(' ') != std::string::npos || clearing.size() < line.size()) {
    return testing::AssertionFailure() << "'" << line << "' is not cleared by '" << clearing << "'";
  }
  return testing::AssertionSuccess();
}

void SlowTree(const std::string& top) {
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 3; ++j) {
      Touch(fs::path(top) / ("f" + std::to_string(i)) /
            ("A" + std::to_string(i) + "_" + std::to_string(j) + ".asc"));
    }
  }
}

TEST(TreeProgressTest, ALongWalkShowsOneLineOnTheTerminalAndClearsIt) {
  TempDir dir;
  SlowTree(dir.Path());

  const TerminalResult shown = RunOnTerminal({"-r", dir.Path()}, false);

  EXPECT_EQ(shown.exitCode, 0) << shown.terminal;
  EXPECT_EQ(shown.out, "Wrote " + dir.Path() + "/vornex.prg with 36 drawings from 12 folders.\n");
  EXPECT_EQ(shown.terminal.rfind('\r', 0), 0u) << "redrawn from the line's start";
  EXPECT_NE(shown.terminal.find(" folders walked, "), std::string::npos) << shown.terminal;
  EXPECT_EQ(shown.terminal.find('\n'), std::string::npos) << "one line, redrawn in place";
  // Cleared at the end: the last thing drawn is spaces over it, and the cursor back at its start.
  const std::size_t last = shown.terminal.rfind('\r', shown.terminal.size() - 2);
  ASSERT_NE(last, std::string::npos);
  const std::string clearing = shown.terminal.substr(last + 1);
  EXPECT_EQ(clearing.back(), '\r');
  EXPECT_EQ(clearing.find_first_not_of(' '), clearing.size() - 1) << clearing;
}

// Ctrl+C, kill or a closed terminal ends the walk: the line goes with it, as at a normal end.
TEST(TreeProgressTest, ASignalThatEndsTheWalkClearsTheLine) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signalNumber));
    TempDir dir;
    for (int i = 0; i < 60; ++i) Touch(fs::path(dir.Path()) / ("f" + std::to_string(i)) / "A.asc");

    const TerminalResult shown = RunOnTerminal({"-r", dir.Path()}, false, "C.UTF-8", signalNumber);

    EXPECT_EQ(shown.signal, signalNumber) << "status " << shown.exitCode;
    EXPECT_NE(shown.terminal.find(" walked, "), std::string::npos) << shown.terminal;
    EXPECT_TRUE(EndsCleared(shown.terminal));
    EXPECT_EQ(testsupport::ListNames(dir.Path()).size(), 60u) << "nothing left beside them";
  }
}

// One large folder: the folder being listed is counted, and in the singular.
TEST(TreeProgressTest, OneLargeFolderIsOneFolderWalked) {
  TempDir dir;
  for (int i = 0; i < 20000; ++i) {
    const std::string name = dir / ("drawing-" + std::to_string(i) + ".asc");
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }

  const TerminalResult shown = RunOnTerminal({"-r", dir.Path()}, false);

  EXPECT_EQ(shown.exitCode, 0) << shown.terminal;
  EXPECT_NE(shown.terminal.find("\r1 folder walked, "), std::string::npos) << shown.terminal;
  EXPECT_EQ(shown.terminal.find("0 folders walked"), std::string::npos) << shown.terminal;
  EXPECT_TRUE(EndsCleared(shown.terminal));
}

TEST(TreeProgressTest, NoProgressWhereItWouldMixWithTheFileOrIsNoTerminal) {
  TempDir dir;
  SlowTree(dir.Path());
  // --print onto the same terminal: only the file's bytes.
  const TerminalResult printed = RunOnTerminal({"-r", "--print", dir.Path()}, true);
  EXPECT_EQ(printed.exitCode, 0);
  EXPECT_EQ(printed.terminal.find("folders walked"), std::string::npos);
  EXPECT_NE(printed.terminal.find("E : END"), std::string::npos);

  // Standard error a pipe or a file.
  RunOptions slow;
  slow.environment = {"LD_PRELOAD=" SLOWLISTING_PATH,
                      std::string("VORNEX_SLOW_LISTING=") + kSlowListing,
                      "ASAN_OPTIONS=" + AsanOptionsBesidePreload()};
  const auto piped = RunProgram(kProgram, {"-r", dir.Path()}, "/", slow);
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(piped.err, "");
}

}  // namespace

namespace {

// A long walk ended by a signal, as Ctrl+C or a logout ends it: the old file as it was, and no
// temporary file left.
TEST(TreeSignalTest, ASignalDuringTheWalkLeavesTheOldFileAndNothingElse) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    // More folders than the walk lists at once, so that every thread is busy when it comes.
    for (int i = 0; i < 40; ++i) Touch(fs::path(dir.Path()) / ("f" + std::to_string(i)) / "A.asc");
    WriteFile(dir / "vornex.prg", "old");
    const auto before = testsupport::ListNames(dir.Path());
    const pid_t child = fork();
    if (child == 0) {
      setenv("LD_PRELOAD", SLOWLISTING_PATH, 1);
      setenv("ASAN_OPTIONS", AsanOptionsBesidePreload().c_str(), 1);
      setenv("VORNEX_SLOW_LISTING", kSlowListing, 1);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      execl(kProgram.c_str(), kProgram.c_str(), "-r", dir.Path().c_str(), nullptr);
      _exit(127);
    }
    // Until the new file is begun beside the old one: the walk is under way.
    bool begun = false;
    for (int i = 0; i < 6000 && !begun; ++i) {
      begun = testsupport::ListNames(dir.Path()).size() > before.size();
      if (!begun) usleep(10000);
    }
    EXPECT_TRUE(begun) << "no temporary file appeared";
    // Until every listing thread runs beside the one that writes.
    const std::string tasks = "/proc/" + std::to_string(child) + "/task";
    std::size_t threads = 0;
    for (int i = 0; i < 6000 && threads < 1 + programfile::kListingThreads; ++i) {
      threads = testsupport::ListNames(tasks).size();
      if (threads < 1 + programfile::kListingThreads) usleep(10000);
    }
    EXPECT_GE(threads, 1 + programfile::kListingThreads);
    kill(child, signalNumber);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << signalNumber;
    EXPECT_EQ(ReadFile(dir / "vornex.prg"), "old") << signalNumber;
    EXPECT_EQ(testsupport::ListNames(dir.Path()), before) << signalNumber;
  }
}

}  // namespace

namespace {

// In Chinese, each character takes two columns: the spaces that clear the line are as many as
// the columns it took, not its bytes, which would run past the line's end and wrap.
TEST(TreeProgressTest, TheLineIsClearedByTheColumnsItTakesInChineseToo) {
  VORNEX_REQUIRE(testsupport::HasLocale("zh_CN.UTF-8"),
                 "zh_CN.UTF-8 is not generated (scripts/setup generates it)");
  TempDir dir;
  SlowTree(dir.Path());

  const TerminalResult shown = RunOnTerminal({"-r", dir.Path()}, false, "zh_CN.UTF-8");

  EXPECT_EQ(shown.exitCode, 0) << shown.terminal;
  const std::size_t clear = shown.terminal.rfind('\r', shown.terminal.size() - 2);
  const std::size_t last = shown.terminal.rfind('\r', clear - 1);
  ASSERT_NE(last, std::string::npos) << shown.terminal;
  std::string line = shown.terminal.substr(last + 1, clear - last - 1);
  EXPECT_EQ(line.find("\xE5\xB7\xB2\xE6\x9F\xA5\xE7\x9C\x8B"), 0u) << line;  // 已查看
  line.erase(line.find_last_not_of(' ') + 1);
  std::size_t columns = 0;
  for (std::size_t at = 0; at < line.size();) {
    const auto lead = static_cast<unsigned char>(line[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const bool ellipsis = line.compare(at, 3, "\xE2\x80\xA6") == 0;  // one column, as …
    columns += length == 3 && !ellipsis ? 2 : 1;
    at += length;
  }
  const std::string clearing = shown.terminal.substr(clear + 1);
  EXPECT_GE(clearing.size(), columns + 1);
  EXPECT_EQ(clearing.find_first_not_of(' '), clearing.size() - 1) << clearing;
  EXPECT_LT(clearing.size() - 1, line.size()) << "counted in bytes";
}

}  // namespace
