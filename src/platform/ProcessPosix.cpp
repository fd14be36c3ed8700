// The process's own calls on POSIX systems: its standard streams, its arguments, the program's
// own path and the user's home.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Process.h"

namespace platform {

bool OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only EBADF means the descriptor is closed; after any other failure it is left as it is.
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is this one, since those below it are open by now.
    const int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    // With 0 and 1 open and 2 closed, open() gives 2. Any other number is closed again, so that no
    // stray descriptor stays behind.
    if (held != fd) {
      if (held >= 0) close(held);
      return false;
    }
  }
  return true;
}

std::string ExecutablePath(const char* argv0, std::string* problem) {
  std::string self(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
  // readlink() cuts a long path without saying so and adds no terminator: a result that fills the
  // buffer may be incomplete, so `argv0` is tried instead.
  if (length > 0 && static_cast<std::size_t>(length) < self.size()) {
    self.resize(static_cast<std::size_t>(length));
    return self;
  }
  // A bare name was found through PATH; realpath() would look for it in the working directory and
  // could name another file.
  if (std::strchr(argv0, '/') == nullptr) {
    if (problem != nullptr) *problem = "no /proc, and started by name alone";
    return {};
  }
  char resolved[PATH_MAX];
  if (realpath(argv0, resolved) == nullptr) {
    if (problem != nullptr) *problem = std::string(argv0) + ": " + std::strerror(errno);
    return {};
  }
  return resolved;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // An `argc` of 3 gives argv[1] and argv[2]; 0 gives an empty range.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "";
}

std::string PathArgument(std::string argument) { return argument; }

void TakeBrokenPipesAsErrors() { std::signal(SIGPIPE, SIG_IGN); }

namespace {

bool Failed(SystemError& error) {
  // Callers clear errno first, so 0 here means that the library gave no reason, and EIO stands in.
  error.code = errno != 0 ? errno : EIO;
  error.reason = ErrorText(error.code);
  return false;
}

}  // namespace

bool WriteStandard(StandardStream stream, const char* data, std::size_t size, SystemError& error) {
  errno = 0;
  FILE* file = stream == StandardStream::kOutput ? stdout : stderr;
  // Success may mean only that stdout's buffer took the bytes; a later flush can still fail.
  return std::fwrite(data, 1, size, file) == size || Failed(error);
}

bool WriteText(StandardStream stream, const std::string& text, SystemError& error) {
  return WriteStandard(stream, text.data(), text.size(), error);
}

bool IsTerminal(StandardStream stream) {
  return isatty(stream == StandardStream::kOutput ? 1 : 2) == 1;
}

bool ShareTerminal() {
  struct stat output {};
  struct stat error {};
  // st_rdev identifies the terminal device itself, st_dev only the file system its node is on.
  return isatty(1) == 1 && isatty(2) == 1 && fstat(1, &output) == 0 && fstat(2, &error) == 0 &&
         output.st_rdev == error.st_rdev;
}

bool CloseStandardOutput(SystemError& error) {
  errno = 0;
  if (std::fflush(stdout) != 0) {
    // Recorded before fclose(), which may change errno.
    Failed(error);
    std::fclose(stdout);
    return false;
  }
  errno = 0;
  return std::fclose(stdout) == 0 || Failed(error);
}

}  // namespace platform
