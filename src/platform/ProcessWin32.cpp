#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/Process.h"

namespace platform {

// Windows hands out handles, not the lowest free number: a missing standard handle is never
// taken by a file that the program opens.
bool OpenStandardDescriptors() { return true; }

std::string ExecutablePath(const char*, std::string* problem) {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      if (problem != nullptr) *problem = "GetModuleFileNameA failed";
      return {};
    }
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string PathArgument(std::string argument) {
  if (!argument.empty() && argument.back() == '"') argument.back() = '\\';
  return argument;
}

void MakeStandardOutputBinary() { _setmode(_fileno(stdout), _O_BINARY); }

void TakeBrokenPipesAsErrors() {}

}  // namespace platform
