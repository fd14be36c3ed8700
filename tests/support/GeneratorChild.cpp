#include "support/GeneratorChild.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/TestSupport.h"

namespace testsupport {

std::string Outcome(programfile::Step step, int code) {
  return std::to_string(static_cast<int>(step)) + " " + std::to_string(code);
}

pid_t StartGenerator(const std::string& directory, const ChildSetup& setup, int resultFd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child ends with _exit(), so nothing of the test framework runs twice.
  if (setup.asNobody && !BecomeNobody(setup.extraGroup)) _exit(3);
  umask(setup.umask);
  if (setup.fileSizeLimit != RLIM_INFINITY) {
    const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(4);
    signal(SIGXFSZ, SIG_IGN);
  }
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return result + "<child did not exit cleanly: " + std::to_string(status) + ">";
  }
  return result;
}

std::string GenerateInChild(const std::string& directory, const ChildSetup& setup) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = StartGenerator(directory, setup, fds[1]);
  close(fds[1]);
  return AwaitResult(pid, fds[0]);
}

}  // namespace testsupport
