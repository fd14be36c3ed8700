#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace platform
