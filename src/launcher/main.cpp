// vornex-open-folder [FOLDER]: starts the dialog with FOLDER as its working directory, for the
// desktop's "Open with" on a folder (from the menu, with no folder, where it is). vornex itself
// takes no arguments; the folder's name reaches chdir() and nothing else, with no shell between.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/FileSystem.h"
#include "programfile/Printable.h"

namespace {

// Where vornex lies, from this launcher's own directory: fixed by the install layout.
std::string VornexPath() {
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
  self.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  const std::size_t slash = self.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
  return dir + "/" + VORNEX_FROM_LAUNCHER;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "Usage: vornex-open-folder [FOLDER]\n");
    return 2;
  }
  platform::SystemError error;
  if (argc == 2 && !platform::SystemFileSystem().ChangeDirectory(argv[1], error)) {
    std::fprintf(stderr, "vornex: cannot open the folder '%s': %s\n",
                 programfile::Printable(argv[1]).c_str(), error.reason.c_str());
    return 1;
  }
  const std::string vornex = VornexPath();
  char* const args[] = {const_cast<char*>(vornex.c_str()), nullptr};
  execv(vornex.c_str(), args);
  std::fprintf(stderr, "vornex: cannot start %s: %s\n", vornex.c_str(), std::strerror(errno));
  return 1;
}
