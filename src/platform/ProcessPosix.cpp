#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/Process.h"

namespace platform {

bool OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is this one, since those below it are open by now.
    const int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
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
  if (length > 0 && static_cast<std::size_t>(length) < self.size()) {
    self.resize(static_cast<std::size_t>(length));
    return self;
  }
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

std::string PathArgument(std::string argument) { return argument; }

void MakeStandardOutputBinary() {}

void TakeBrokenPipesAsErrors() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
