// What a signal that ends the process does first on POSIX systems: say the text SayOnSignal()
// was given, and remove the temporary file of a replacement that was not put in place.

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/FileSystemPosixInternal.h"
#include "platform/Process.h"

namespace platform {

namespace {

// A temporary file must not outlive a process that a signal ends. The handler may only make
// async-signal-safe calls, so the file's name is kept where it can read it without locks, in a
// buffer of fixed size. The name is absolute, or relative to the working directory, which the
// generation depends on and so never changes during one. One file at a time is covered, which is
// all a generation writes. The file is closed before it is removed, where it is still open: a
// share refuses to remove a file it holds open.
constexpr int kCleanupSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM};
char g_pendingName[PATH_MAX];
volatile sig_atomic_t g_pendingSet = 0;
volatile sig_atomic_t g_pendingFd = -1;
// What is said on standard error before the process dies of such a signal (SayOnSignal): its
// length is 0 while the text changes.
char g_farewell[1024];
volatile sig_atomic_t g_farewellSize = 0;

extern "C" void RemovePendingAndDie(int signalNumber) {
  const int savedErrno = errno;
  if (const auto size = static_cast<std::size_t>(g_farewellSize); size > 0) {
    for (std::size_t at = 0; at < size;) {
      const ssize_t written = write(2, g_farewell + at, size - at);
      if (written <= 0) break;
      at += static_cast<std::size_t>(written);
    }
  }
  if (g_pendingSet != 0) {
    if (g_pendingFd >= 0) close(g_pendingFd);
    RemoveJustClosed(g_pendingName);
  }
  errno = savedErrno;
  // SA_RESETHAND has put back the default action; the signal is blocked until we return, and
  // then ends the process as it would have without us.
  raise(signalNumber);
}

// Installed once, and only for signals whose action is still the default: an ignored SIGHUP
// (nohup) stays ignored, and a handler of the program's own stays in place.
void InstallCleanupHandlers() {
  struct sigaction action {};
  action.sa_handler = RemovePendingAndDie;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : kCleanupSignals) sigaddset(&action.sa_mask, signalNumber);
  for (const int signalNumber : kCleanupSignals) {
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        (current.sa_flags & SA_SIGINFO) == 0) {
      sigaction(signalNumber, &action, nullptr);
    }
  }
}

}  // namespace

void InstallCleanupHandlersOnce() {
  static const bool installed = (InstallCleanupHandlers(), true);
  (void)installed;
}

CleanupSignalsBlocked::CleanupSignalsBlocked() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signalNumber : kCleanupSignals) sigaddset(&set, signalNumber);
  pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}

CleanupSignalsBlocked::~CleanupSignalsBlocked() {
  pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

bool CoverOnSignal(const std::string& name, int fd) {
  if (g_pendingSet != 0 || name.size() >= sizeof g_pendingName) return false;
  std::memcpy(g_pendingName, name.c_str(), name.size() + 1);
  g_pendingFd = fd;
  g_pendingSet = 1;
  return true;
}

void CoveredFileClosed() { g_pendingFd = -1; }

void UncoverOnSignal() {
  g_pendingSet = 0;
  g_pendingFd = -1;
}

// Shares the handler that removes the temporary file, so that one signal does both.
void SayOnSignal(const std::string& text) {
  InstallCleanupHandlersOnce();
  g_farewellSize = 0;
  if (text.size() > sizeof g_farewell) return;
  // The handler sees the whole text or none: the copy is not moved past the fences.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::copy(text.begin(), text.end(), g_farewell);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_farewellSize = static_cast<sig_atomic_t>(text.size());
}

}  // namespace platform
