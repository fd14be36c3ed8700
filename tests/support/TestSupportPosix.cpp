/*
 * Implements the test helpers with POSIX calls: temporary directories, listings, and a runner that
 * forks a program, redirects its standard streams and gathers what it writes through two pipes.
 * Failed set-up in the test process throws with the errno text, while cleanup in the destructors
 * does not throw. The forked child must not return into the test's code, so it reports its own
 * failures through exit codes 126 and 127.
 */
#include "support/TestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <locale.h>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

// Reads errno, so nothing that could change it may run between the failing call and this one.
[[noreturn]] void Throw(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// openat() all the way down, so depth and path length do not matter.
void RemoveContents(int dirFd) {
  // From here the stream owns the descriptor and closedir() closes it; only when fdopendir() fails
  // does it have to be closed separately.
  DIR* dir = fdopendir(dirFd);
  if (dir == nullptr) {
    close(dirFd);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat st;
    // A symbolic link to a directory is not followed: it counts as a plain entry and is itself
    // unlinked, so nothing outside the tree is touched.
    if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      // A test may have taken away the rights to this directory; the owner needs them back before
      // it can be opened and emptied.
      fchmodat(dirfd(dir), name, 0700, 0);
      const int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
      if (child >= 0) RemoveContents(child);
      // AT_REMOVEDIR works on an empty directory only, hence after the recursion.
      unlinkat(dirfd(dir), name, AT_REMOVEDIR);
    } else {
      unlinkat(dirfd(dir), name, 0);
    }
  }
  closedir(dir);
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vornex-test-XXXXXX";
  // mkdtemp() replaces the six X's in place, so afterwards the pattern is the path of the new
  // directory.
  if (mkdtemp(pattern.data()) == nullptr) Throw("mkdtemp " + pattern);
  m_path = pattern;
}

TempDir::~TempDir() {
  chmod(m_path.c_str(), 0700);
  const int fd = open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) RemoveContents(fd);
  rmdir(m_path.c_str());
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& directory)
    : m_previous(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (m_previous < 0) Throw("open .");
  if (chdir(directory.c_str()) != 0) Throw("chdir " + directory);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  // A destructor cannot report failure by throwing, and going on would leave later tests in the
  // wrong directory.
  if (fchdir(m_previous) != 0) std::abort();
  close(m_previous);
}

std::vector<std::string> ListedDrawings(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) Throw("opendir " + directory);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // The length check keeps the pointer inside the string; a file named just ".asc" has length 4
    // and is listed.
    if (name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".asc") == 0) {
      names.push_back(name);
    }
  }
  closedir(dir);
  return names;
}

void MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0) Throw("mkdir " + path);
}

void MakeReadOnly(const std::string& path) {
  if (chmod(path.c_str(), 0444) != 0) Throw("chmod " + path);
}

std::set<std::string> ListNames(const std::string& directory) {
  std::set<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) Throw("opendir " + directory);
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.insert(entry->d_name);
    }
  }
  closedir(dir);
  return names;
}

// Forks, sets the child up in a fixed order (streams, directory, user, environment, file limit),
// then replaces it with the program. The parent reads both pipes to their end and only then
// collects the exit status.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& directory, const RunOptions& options) {
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) Throw("pipe");
  const pid_t pid = fork();
  if (pid < 0) Throw("fork");
  if (pid == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Puts on `fd` what `output` asks for; the pipe's ends are closed in any case.
    const auto redirect = [](int fd, Output output, int pipeFd) {
      switch (output) {
        case Output::kPipe:
          return dup2(pipeFd, fd) >= 0;
        case Output::kFull: {
          const int full = open("/dev/full", O_WRONLY);
          return full >= 0 && dup2(full, fd) >= 0 && close(full) == 0;
        }
        case Output::kClosed:
          return close(fd) == 0;
        case Output::kBrokenPipe: {
          // As the shell leaves it when the reader has gone: SIGPIPE's action the default.
          int unread[2];
          return signal(SIGPIPE, SIG_DFL) != SIG_ERR && pipe(unread) == 0 &&
                 close(unread[0]) == 0 && dup2(unread[1], fd) >= 0 && close(unread[1]) == 0;
        }
      }
      return false;
    };
    const int devNull = open("/dev/null", O_RDONLY);
    // The chain stops at the first failure. The directory is entered before privileges are
    // dropped, so "nobody" needs no right to reach it.
    if (devNull < 0 || dup2(devNull, 0) < 0 || close(devNull) != 0 ||
        (options.inputClosed && close(0) != 0) || !redirect(1, options.out, outPipe[1]) ||
        !redirect(2, options.err, errPipe[1]) || chdir(directory.c_str()) != 0 ||
        (options.asNobody && !BecomeNobody())) {
      _exit(126);
    }
    if (!options.lang.empty() &&
        (unsetenv("LANGUAGE") != 0 || unsetenv("LC_ALL") != 0 || unsetenv("LC_MESSAGES") != 0 ||
         setenv("LANG", options.lang.c_str(), 1) != 0)) {
      _exit(126);
    }
    for (const std::string& entry : options.environment) {
      // Splits at the first '=', so "NAME=a=b" sets NAME to "a=b"; an entry without '=' ends the
      // child with 126.
      const auto equals = entry.find('=');
      if (equals == std::string::npos ||
          setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1) != 0) {
        _exit(126);
      }
    }
    // Streams 1 and 2 now hold their own duplicates where a pipe was asked for, so the program
    // must not inherit these extra ends.
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    if (options.openFilesLimit != 0) {
      const rlimit files{options.openFilesLimit, options.openFilesLimit};
      // Lowering the limit does not close what is already open, so everything from descriptor 3 up
      // is closed as well.
      if (close_range(3, ~0U, 0) != 0 || setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(126);
    }
    execv(program.c_str(), argv.data());
    // Reached only if execv() failed. _exit() skips the exit handlers and the flushing of output
    // buffers that the child copied from the test.
    _exit(127);
  }
  // While the parent held a write end, its own pipe would never report end of file and the loop
  // below would not finish.
  close(outPipe[1]);
  close(errPipe[1]);
  ProgramResult result;
  // Both pipes are watched together: reading one to its end first could block for good once the
  // program had filled the other.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      Throw("poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        // End of file or a read error finishes this stream. poll() ignores a negative descriptor,
        // so the entry can stay in the array while the other stream goes on.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

bool HasLocale(const char* locale) {
  // Builds a separate locale object, which leaves the locale of the test process as it is.
  const locale_t handle = newlocale(LC_ALL_MASK, locale, nullptr);
  if (handle == nullptr) return false;
  freelocale(handle);
  return true;
}

bool BecomeNobody(unsigned extraGroup) {
  const gid_t groups[] = {static_cast<gid_t>(extraGroup)};
  // Groups go first, since after setuid() the process would no longer have the right to change
  // them. With extraGroup 0 the count is 0, which clears the supplementary groups inherited from
  // root.
  return setgroups(extraGroup != 0 ? 1 : 0, groups) == 0 && setgid(kNobodyId) == 0 &&
         setuid(kNobodyId) == 0 && geteuid() == kNobodyId;
}

}  // namespace testsupport
