// vornex-open-folder [FOLDER]: starts the dialog with FOLDER as its working directory, for the
// desktop's "Open with" on a folder (from the menu, with no folder, where it is). vornex itself
// takes no arguments; the folder's name reaches chdir() and nothing else, with no shell between.

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "programfile/Printable.h"

namespace {

// The absolute path of vornex, from this launcher's own directory as the install layout fixes
// it. Resolved before the launcher enters the folder: a relative path, resolved there, would run
// whatever the folder's neighbours hold. Empty, with the reason in `problem`, if it cannot be.
std::string VornexPath(const char* argv0, std::string& problem) {
  const std::string self = platform::ExecutablePath(argv0, &problem);
  if (self.empty()) {
    problem = "cannot tell where the launcher lies (" + problem + ")";
    return {};
  }
  const std::string candidate = self.substr(0, self.rfind('/')) + "/" + VORNEX_FROM_LAUNCHER;
  char resolved[PATH_MAX];
  if (realpath(candidate.c_str(), resolved) == nullptr) {
    problem = "cannot find " + programfile::Printable(candidate) + ": " + std::strerror(errno);
    return {};
  }
  return resolved;
}

}  // namespace

int main(int argc, char** argv) {
  if (!platform::OpenStandardDescriptors()) return 1;
  if (argc > 2) {
    std::fprintf(stderr, "Usage: vornex-open-folder [FOLDER]\n");
    return 2;
  }
  std::string problem;
  const std::string vornex = VornexPath(argv[0], problem);
  if (vornex.empty()) {
    std::fprintf(stderr, "vornex: %s\n", problem.c_str());
    return 1;
  }
  platform::SystemError error;
  if (argc == 2 && !platform::ChangeDirectory(argv[1], error)) {
    std::fprintf(stderr, "vornex: cannot open the folder '%s': %s\n",
                 programfile::Printable(argv[1]).c_str(), error.reason.c_str());
    return 1;
  }
  char* const args[] = {const_cast<char*>(vornex.c_str()), nullptr};
  execv(vornex.c_str(), args);
  std::fprintf(stderr, "vornex: cannot start %s: %s\n", programfile::Printable(vornex).c_str(),
               std::strerror(errno));
  return 1;
}
