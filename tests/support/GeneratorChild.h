#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>

#include "programfile/WriteProgramFile.h"

// The generator in a child process, so that limits and dropped privileges do not reach the test,
// and so that it can be killed at any moment.
namespace testsupport {

/// "<step> <error code>" of a report, as the child hands it back.
std::string Outcome(programfile::Step step, int code);

struct ChildSetup {
  bool asNobody = false;
  rlim_t fileSizeLimit = RLIM_INFINITY;  ///< caps every file it writes; SIGXFSZ is ignored
  mode_t umask = 022;
  gid_t extraGroup = 0;  ///< a group that nobody belongs to besides its own
};

/// Starts WriteProgramFile in `directory` in a forked child set up as `setup`, which writes the
/// Outcome of its report to `resultFd` unless that is -1, and returns the child's process id.
pid_t StartGenerator(const std::string& directory, const ChildSetup& setup, int resultFd);

/// What child `pid` wrote into the pipe whose reading end is `resultFd`, read to its end (and
/// closed), once the child has ended; a note is added if it did not exit with 0.
std::string AwaitResult(pid_t pid, int resultFd);

/// Runs one generator in a child to its end and returns the Outcome of its report.
std::string GenerateInChild(const std::string& directory, const ChildSetup& setup = {});

}  // namespace testsupport
