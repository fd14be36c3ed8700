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
  /// Where not 0, every fchmod() fails with this errno, as on a file system that keeps no modes;
  /// the kernel's own seccomp filter makes it so.
  int fchmodError = 0;
  /// Mounts a file over vornex.prg, in a mount namespace of the child's own: renaming over it then
  /// fails with EBUSY, as an SMB client refuses to replace a file another program holds open.
  bool oldFileBusy = false;
};

/// Makes every later `syscallNumber` of this process fail with errno `code`. False if the kernel
/// refuses the filter.
bool FailSystemCall(long syscallNumber, int code);

/// In a new mount namespace of the calling thread's own, mounts an empty file over `path`, so
/// that renaming over it fails with EBUSY. False, with errno, where the process may not.
bool MountOver(const std::string& path);
/// Makes the folder `path` read-only, as a CD or a read-only share is, by a read-only bind mount
/// of it over itself in a mount namespace of the calling process's own: its children see it so,
/// and nobody else.
bool MountReadOnly(const std::string& path);

/// Starts WriteProgramFile in `directory` in a forked child set up as `setup`, which writes the
/// Outcome of its report to `resultFd` unless that is -1, and returns the child's process id.
pid_t StartGenerator(const std::string& directory, const ChildSetup& setup, int resultFd);

/// What child `pid` wrote into the pipe whose reading end is `resultFd`, read to its end (and
/// closed), once the child has ended; a note is added if it did not exit with 0.
std::string AwaitResult(pid_t pid, int resultFd);

/// Runs one generator in a child to its end and returns the Outcome of its report.
std::string GenerateInChild(const std::string& directory, const ChildSetup& setup = {});

}  // namespace testsupport
