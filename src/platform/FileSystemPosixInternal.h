#pragma once

// What the POSIX file-system files share among themselves: the error, the pieces FileSystem is
// made of, and the signal clean-up's bookkeeping. Nothing outside src/platform includes it.

#include <signal.h>

#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace platform {

/// `error` as errno `code` makes it (FileSystemPosix.cpp).
void SetFromErrno(SystemError& error, int code);

// FoldersPosix.cpp: what FileSystem::FindEntries() and OpenCurrentDirectory() give.
std::unique_ptr<DirectorySearch> FindCurrentDirectoryEntries(const char* pattern,
                                                             SystemError& error);
std::unique_ptr<Folder> OpenCurrentDirectoryFolder(SystemError& error);

// ReplacementFilePosix.cpp: what FileSystem::MayReplace() and CreateReplacement() do.
bool OldFileMayBeReplaced(const char* name, SystemError& error);
std::unique_ptr<ReplacementFile> CreateReplacementFile(const char* name, SystemError& error);
/// Removes the file `name` that this process has just closed, waiting out a share that still
/// holds it. Async-signal-safe.
void RemoveJustClosed(const char* name);

// SignalsPosix.cpp: the handler that removes the temporary file should a signal end the process.
void InstallCleanupHandlersOnce();
/// Has the file `name`, open as `fd`, removed by the handler. False where it cannot: another file
/// is covered already, or the name is too long to keep. Called with the signals blocked.
bool CoverOnSignal(const std::string& name, int fd);
/// The covered file is closed: the handler only removes it.
void CoveredFileClosed();
/// The covered file is no longer the handler's to remove: it is gone, or in place.
void UncoverOnSignal();

/// Blocks the cleanup signals in this thread for its lifetime, so that a file is never created or
/// renamed without the handler knowing.
class CleanupSignalsBlocked {
 public:
  CleanupSignalsBlocked();
  ~CleanupSignalsBlocked();
  CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
  CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

 private:
  sigset_t m_previous;
};

}  // namespace platform
