// readdir() and getdents64() as the C library has them, but slow: VORNEX_SLOW_LISTING milliseconds
// a call, as a share far away lists a folder. Preloaded into a program (LD_PRELOAD) to make its
// walk long, or linked into a test, which sets the variable only while it needs the delay.

#include <dirent.h>
#include <dlfcn.h>
#include <sys/types.h>

#include <cstdlib>
#include <ctime>

namespace {

void Wait() {
  const char* value = std::getenv("VORNEX_SLOW_LISTING");
  const long milliseconds = value != nullptr ? std::atol(value) : 0L;
  if (milliseconds <= 0) return;
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" dirent* readdir(DIR* dir) {
  static const auto real = Real<dirent* (*)(DIR*)>("readdir");
  Wait();
  return real(dir);
}

extern "C" dirent64* readdir64(DIR* dir) {
  static const auto real = Real<dirent64* (*)(DIR*)>("readdir64");
  Wait();
  return real(dir);
}

extern "C" ssize_t getdents64(int fd, void* buffer, size_t size) {
  static const auto real = Real<ssize_t (*)(int, void*, size_t)>("getdents64");
  Wait();
  return real(fd, buffer, size);
}
