// The C library's own functions stand in here, not the checking wrappers a fortified build inlines
// in their place.
#undef _FORTIFY_SOURCE

#include "support/TooFewFiles.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The one setting that all the replaced functions consult, guarded by `lock`. `read` says that it
// is settled, whether from the environment or by RefuseOpeningFolder(); an empty `name` refuses
// nothing.
struct Refusal {
  std::mutex lock;
  bool read = false;
  std::string name;
  int code = 0;
};

// Built on first use, because other code may open files before the globals of this file would have
// been constructed.
Refusal& TheRefusal() {
  static Refusal refusal;
  return refusal;
}

// An unknown name aborts, so that a misspelt setting cannot pass for a run with the refusal in
// place.
int ErrnoByName(const char* name) {
  if (std::strcmp(name, "EMFILE") == 0) return EMFILE;
  if (std::strcmp(name, "ENFILE") == 0) return ENFILE;
  std::fprintf(stderr, "too few files: unknown errno %s\n", name);
  std::abort();
}

// Whether `path`'s last name, trailing slashes aside, is `name`.
bool LastNameIs(const char* path, const std::string& name) {
  // For "/a/b//", `end` goes from 6 back to 4 and `start` stops at 3, leaving "b". The path "/"
  // leaves an empty name, which Refused() never looks for.
  std::size_t end = std::strlen(path);
  while (end > 1 && path[end - 1] == '/') --end;
  std::size_t start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  return end - start == name.size() && std::strncmp(path + start, name.c_str(), name.size()) == 0;
}

// The errno opening `path` is refused with, or 0.
int Refused(const char* path) {
  // A null path is not judged here but left to the real function.
  if (path == nullptr) return 0;
  Refusal& refusal = TheRefusal();
  // Held through the comparison as well, since another thread may be replacing the name.
  std::lock_guard<std::mutex> hold(refusal.lock);
  // The environment is consulted once, at the first opening; later changes to the variables have
  // no effect. Without VORNEX_REFUSED_WITH the code is EMFILE.
  if (!refusal.read) {
    const char* name = std::getenv("VORNEX_REFUSED_FOLDER");
    const char* code = std::getenv("VORNEX_REFUSED_WITH");
    if (name != nullptr && *name != '\0') {
      refusal.name = name;
      refusal.code = ErrnoByName(code != nullptr ? code : "EMFILE");
    }
    refusal.read = true;
  }
  return !refusal.name.empty() && LastNameIs(path, refusal.name) ? refusal.code : 0;
}

template <typename Function>
Function Real(const char* name) {
  // RTLD_NEXT finds the definition that follows this module in the search order. An ordinary
  // lookup could find the replacement itself, which would then call itself without end.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether opening `path` is refused; errno says how.
bool Refuse(const char* path) {
  const int code = Refused(path);
  // errno changes only on a refusal; otherwise the real call alone decides it.
  if (code != 0) errno = code;
  return code != 0;
}

// The mode argument, which only a file that may be created has.
mode_t ModeOf(int flags, va_list arguments) {
  // Fetching an argument the caller did not pass is undefined, so the flags decide. O_TMPFILE
  // consists of several bits, O_DIRECTORY among them, and is compared whole: a plain directory
  // opening would otherwise count as one that has a mode.
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

using OpenAtFunction = int (*)(int, const char*, int, ...);
using OpenFunction = int (*)(const char*, int, ...);
using CheckedOpenAtFunction = int (*)(int, const char*, int);
using CheckedOpenFunction = int (*)(const char*, int);

}  // namespace

namespace testsupport {

// Setting `read` makes this choice win over the environment, even if no file has been opened yet.
// A later call replaces the name and code of an earlier one.
void RefuseOpeningFolder(const char* name, int code) {
  Refusal& refusal = TheRefusal();
  std::lock_guard<std::mutex> hold(refusal.lock);
  refusal.name = name;
  refusal.code = code;
  refusal.read = true;
}

}  // namespace testsupport

// Only the last name of `path` counts, not the folder behind `parent`. The real function always
// gets a mode, 0 where the caller gave none, and ignores it unless a file may be created.
extern "C" int openat(int parent, const char* path, int flags, ...) {
  static const auto real = Real<OpenAtFunction>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Refuse(path) ? -1 : real(parent, path, flags, mode);
}

// A symbol of its own in the C library: programs built for large files call this name and would
// otherwise pass by the replacement above.
extern "C" int openat64(int parent, const char* path, int flags, ...) {
  static const auto real = Real<OpenAtFunction>("openat64");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Refuse(path) ? -1 : real(parent, path, flags, mode);
}

extern "C" int open(const char* path, int flags, ...) {
  static const auto real = Real<OpenFunction>("open");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Refuse(path) ? -1 : real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  static const auto real = Real<OpenFunction>("open64");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Refuse(path) ? -1 : real(path, flags, mode);
}

// What a fortified build calls where it cannot tell the flags before the program runs.
// NOLINTBEGIN(bugprone-reserved-identifier): the library's own names
extern "C" int __openat_2(int parent, const char* path, int flags);
extern "C" int __openat64_2(int parent, const char* path, int flags);
extern "C" int __open_2(const char* path, int flags);
extern "C" int __open64_2(const char* path, int flags);

// These checked forms take no mode. They pass on to the library's functions of the same name, not
// to plain openat(), so that its own check of the flags stays in force.
extern "C" int __openat_2(int parent, const char* path, int flags) {
  static const auto real = Real<CheckedOpenAtFunction>("__openat_2");
  return Refuse(path) ? -1 : real(parent, path, flags);
}

extern "C" int __openat64_2(int parent, const char* path, int flags) {
  static const auto real = Real<CheckedOpenAtFunction>("__openat64_2");
  return Refuse(path) ? -1 : real(parent, path, flags);
}

extern "C" int __open_2(const char* path, int flags) {
  static const auto real = Real<CheckedOpenFunction>("__open_2");
  return Refuse(path) ? -1 : real(path, flags);
}

extern "C" int __open64_2(const char* path, int flags) {
  static const auto real = Real<CheckedOpenFunction>("__open64_2");
  return Refuse(path) ? -1 : real(path, flags);
}
// NOLINTEND(bugprone-reserved-identifier)

// The library opens the folder itself, past open(): refused here.
extern "C" DIR* opendir(const char* path) {
  static const auto real = Real<DIR* (*)(const char*)>("opendir");
  // Null with errno set is how opendir() itself reports failure, so callers see an ordinary error.
  return Refuse(path) ? nullptr : real(path);
}
