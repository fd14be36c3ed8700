// peakrss COMMAND [ARG...]: runs COMMAND and prints its peak resident memory in KiB on standard
// error. Linux counts the memory a child had before exec() in its peak, so the measuring parent
// has to be this small rather than the benchmark's Python.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pid_t pid;
  if (posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 127;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) return 1;
  std::fprintf(stderr, "peakrss %ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
