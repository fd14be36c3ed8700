#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Real directories and processes for the tests: no mocks of what the system can be made to do.
namespace testsupport {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

/// A fresh directory under the temporary directory, removed with everything in it when destroyed,
/// however deep its tree has grown.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + kSeparator + name; }

 private:
  std::string m_path;
};

/// Makes `directory` the working directory until destroyed, then returns to the one before, even
/// if that one's path is too long for chdir().
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& directory);
  ~ScopedWorkingDirectory();
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
#ifdef _WIN32
  std::string m_previous;
#else
  int m_previous;
#endif
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
/// `text` with each marker replaced by its value, in the order given ("@DIR@" by a directory,
/// say), as the tests' tables of expected texts name what only the run knows.
std::string Filled(std::string text,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> markers);
/// The names in `directory`, without "." and "..".
std::set<std::string> ListNames(const std::string& directory);
/// The names the system's own listing of `directory` yields, in its order, that end in ".asc"
/// in any letter case: what the generator must list.
std::vector<std::string> ListedDrawings(const std::string& directory);
void MakeDirectory(const std::string& path);
/// Read-only as the system has it: no write bits on POSIX, the read-only attribute on Windows.
void MakeReadOnly(const std::string& path);

/// Whether the tests run in CI (CI=true), where a test that cannot run here is a failure.
bool InCi();

/// What a test needs of the machine: without it the test is skipped with `reason` outside CI,
/// and fails in CI, where everything must run.
#define VORNEX_REQUIRE(condition, reason)          \
  do {                                             \
    if (!(condition)) {                            \
      if (testsupport::InCi()) FAIL() << (reason); \
      GTEST_SKIP() << (reason);                    \
    }                                              \
  } while (false)

#ifndef _WIN32
/// For a test that runs the generator as "nobody" or gives files away.
#define VORNEX_REQUIRE_ROOT() \
  VORNEX_REQUIRE(geteuid() == 0, "needs root: it drops to nobody, or gives files to another user")

struct ProgramResult {
  int exitCode = -1;  ///< -1 when the program did not exit normally
  int signal = 0;     ///< the signal that ended it, if one did
  std::string out;
  std::string err;
};

/// Where a program's standard output or error goes.
enum class Output {
  kPipe,        ///< gathered into the result
  kFull,        ///< /dev/full: every write fails with "No space left on device"
  kClosed,      ///< not open at all
  kBrokenPipe,  ///< a pipe whose reader has gone: a write raises SIGPIPE, or fails with EPIPE
};

struct RunOptions {
  Output out = Output::kPipe;
  Output err = Output::kPipe;
  bool inputClosed = false;  ///< else /dev/null
  bool asNobody = false;
  /// The program's LANG, with LANGUAGE, LC_ALL and LC_MESSAGES unset; empty: the test's own.
  std::string lang;
  /// NAME=VALUE entries set in the program's environment besides the test's own.
  std::vector<std::string> environment;
  /// How many files the program may hold open (RLIMIT_NOFILE, its soft and hard limit), started
  /// with standard input, output and error alone open, as `ulimit -n` in a shell starts it; 0:
  /// the test's own limit, and what the test left open.
  unsigned long openFilesLimit = 0;
};

/// Whether the C library has `locale` (zh_CN.UTF-8, say) to run a program in.
bool HasLocale(const char* locale);

/// Runs `program` with `args` in `directory` and gathers what it said.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& directory, const RunOptions& options = {});

/// Drops root privileges to the "nobody" user and group, and to `extraGroup` too if it is not 0;
/// false if that failed.
bool BecomeNobody(unsigned extraGroup = 0);
constexpr unsigned kNobodyId = 65534;
#endif

}  // namespace testsupport
