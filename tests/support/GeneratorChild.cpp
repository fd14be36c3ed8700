/*
 * Runs the program file generator in a forked child and brings its result back through a pipe.
 * GenerateInChild() makes the pipe, StartGenerator() applies the setup in the child and writes the
 * outcome, and AwaitResult() reads to the end before it reaps the child. The helpers that mount or
 * filter system calls change the process that calls them, which is why the child calls them after
 * the fork.
 */
#include "support/GeneratorChild.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>

#include "support/TestSupport.h"

namespace testsupport {

std::string Outcome(programfile::Step step, int code) {
  return std::to_string(static_cast<int>(step)) + " " + std::to_string(code);
}

bool FailSystemCall(long syscallNumber, int code) {
#if defined(__x86_64__)
  constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
  constexpr unsigned kArch = 0;
#endif
  if (kArch == 0) return false;
  // The first jump skips the allowing return if the architecture matches, since call numbers
  // differ between architectures. The second falls through to the errno return for the chosen
  // number and skips it for the others.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(syscallNumber), 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<unsigned>(code) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // Without no_new_privs the kernel takes a filter only from a process with CAP_SYS_ADMIN, and the
  // child may already be running as nobody.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool MountOver(const std::string& path) {
  const std::string cover = path + ".cover";
  const int fd = open(cover.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  close(fd);
  // The mounts are made private first: a new namespace can still share propagation with the old
  // one, and the cover would then appear there too.
  const bool mounted = unshare(CLONE_NEWNS) == 0 &&
                       mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       mount(cover.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
  // Only the mount needs it; the folder holds what it held.
  unlink(cover.c_str());
  return mounted;
}

bool MountReadOnly(const std::string& path) {
  // The read-only flag needs the second call, as the kernel ignores it while making a bind mount.
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

pid_t StartGenerator(const std::string& directory, const ChildSetup& setup, int resultFd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child ends with _exit(), so nothing of the test framework runs twice.
  if (setup.oldFileBusy && !MountOver(directory + "/vornex.prg")) _exit(7);
  // Comes after MountOver(), which needs privileges that nobody does not have.
  if (setup.asNobody && !BecomeNobody(setup.extraGroup)) _exit(3);
  umask(setup.umask);
  if (setup.fileSizeLimit != RLIM_INFINITY) {
    const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(4);
    // By default the signal would kill the child at the limit; ignored, it leaves write() to fail
    // with EFBIG.
    signal(SIGXFSZ, SIG_IGN);
  }
  if (setup.fchmodError != 0 && !FailSystemCall(SYS_fchmod, setup.fchmodError)) _exit(8);
  if (chdir(directory.c_str()) != 0) _exit(5);
  const programfile::Report report = programfile::WriteProgramFile();
  const std::string result = Outcome(report.failedStep, report.error.code);
  if (resultFd >= 0 && write(resultFd, result.data(), result.size()) < 0) _exit(6);
  _exit(0);
}

std::string AwaitResult(pid_t pid, int resultFd) {
  std::string result;
  char buffer[64];
  for (ssize_t got; (got = read(resultFd, buffer, sizeof buffer)) > 0;) {
    result.append(buffer, static_cast<std::size_t>(got));
  }
  close(resultFd);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return "child not started";
  // The note holds the raw wait status: an exit with 7, where the mount failed, shows as 1792,
  // which is 7 * 256.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return result + "<child did not exit cleanly: " + std::to_string(status) + ">";
  }
  return result;
}

std::string GenerateInChild(const std::string& directory, const ChildSetup& setup) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = StartGenerator(directory, setup, fds[1]);
  // The parent's copy of the writing end has to go first, or read() in AwaitResult() would never
  // see the end of the pipe.
  close(fds[1]);
  return AwaitResult(pid, fds[0]);
}

}  // namespace testsupport
