// Preloaded into vornexgen (LD_PRELOAD) by bench/tree.py: a folder as slow to reach as on a disk
// or share far away, and a count of who opened it.
//   VORNEX_BENCH_DELAY_US=N    N microseconds added to every openat() and getdents64()
//   VORNEX_BENCH_OPENINGS=FILE at exit, "writer W" and "others O" written to FILE: the folders
//                              opened (openat with O_DIRECTORY) by the main thread, which writes
//                              the file, and by the listing threads
//   VORNEX_BENCH_THREADS=N     at most N threads start, the rest fail as where the system is short
//                              of them; vornexgen then lists what they would have, and with 0 it
//                              walks as one thread does

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long g_delayNanoseconds = 0;
long g_threadsAllowed = -1;  // no limit
std::atomic<long> g_threadsStarted{0};
std::atomic<unsigned long> g_writerOpenings{0};
std::atomic<unsigned long> g_otherOpenings{0};
pid_t g_pid = 0;

long Number(const char* variable, long otherwise) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? std::atol(value) : otherwise;
}

__attribute__((constructor)) void Start() {
  g_pid = getpid();
  g_delayNanoseconds = Number("VORNEX_BENCH_DELAY_US", 0) * 1000L;
  g_threadsAllowed = Number("VORNEX_BENCH_THREADS", -1);
  // The default slack of 50 µs would stretch a delay of a few hundred by a fifth; the threads
  // started later inherit this one's.
  if (g_delayNanoseconds > 0) prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

__attribute__((destructor)) void Finish() {
  const char* path = std::getenv("VORNEX_BENCH_OPENINGS");
  const unsigned long writer = g_writerOpenings.load();
  const unsigned long others = g_otherOpenings.load();
  // A process that opened no folder, such as bench/peakrss.cpp measuring vornexgen, leaves the
  // file to the one that did.
  if (path == nullptr || *path == '\0' || getpid() != g_pid || writer + others == 0) return;
  FILE* out = std::fopen(path, "w");
  if (out == nullptr) return;
  std::fprintf(out, "writer %lu\nothers %lu\n", writer, others);
  std::fclose(out);
}

void Wait() {
  if (g_delayNanoseconds <= 0) return;
  timespec pause{g_delayNanoseconds / 1000000000L, g_delayNanoseconds % 1000000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int Open(int (*real)(int, const char*, int, ...), int at, const char* path, int flags,
         va_list arguments) {
  // O_TMPFILE holds O_DIRECTORY's bit, and a mode, as O_CREAT does.
  const bool tmpfile = (flags & O_TMPFILE) == O_TMPFILE;
  const mode_t mode = (flags & O_CREAT) != 0 || tmpfile ? va_arg(arguments, mode_t) : 0;
  if ((flags & O_DIRECTORY) != 0 && !tmpfile) {
    (gettid() == g_pid ? g_writerOpenings : g_otherOpenings)
        .fetch_add(1, std::memory_order_relaxed);
  }
  Wait();
  return real(at, path, flags, mode);
}

}  // namespace

extern "C" int openat(int at, const char* path, int flags, ...) {
  static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const int fd = Open(real, at, path, flags, arguments);
  va_end(arguments);
  return fd;
}

extern "C" int openat64(int at, const char* path, int flags, ...) {
  static const auto real = Real<int (*)(int, const char*, int, ...)>("openat64");
  va_list arguments;
  va_start(arguments, flags);
  const int fd = Open(real, at, path, flags, arguments);
  va_end(arguments);
  return fd;
}

extern "C" ssize_t getdents64(int fd, void* buffer, size_t size) {
  static const auto real = Real<ssize_t (*)(int, void*, size_t)>("getdents64");
  Wait();
  return real(fd, buffer, size);
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) noexcept {
  static const auto real =
      Real<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
  if (g_threadsAllowed >= 0 && g_threadsStarted.fetch_add(1) >= g_threadsAllowed) return EAGAIN;
  return real(thread, attributes, start, argument);
}
