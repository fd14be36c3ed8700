#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/TemporaryName.h"
#include "platform/Wildcard.h"

namespace platform {

std::string ErrorText(int code) { return std::strerror(code); }

bool IsReadOnlyMedium(const SystemError& error) { return error.code == EROFS; }

bool IsNoRightToWrite(const SystemError& error) {
  return error.code == EACCES || error.code == EPERM;
}

const char kPathSeparator = '/';

namespace {

void SetFromErrno(SystemError& error, int code) {
  error.code = code;
  error.reason = ErrorText(code);
  // Local file systems replace a file whoever holds it open; SMB clients refuse with these.
  error.heldOpen = code == EBUSY || code == ETXTBSY;
}

// What fchmod() says on a file system that keeps no modes of its own: FAT and exFAT through FUSE,
// SSHFS to such a volume, ntfs-3g without its permissions option.
bool KeepsNoModes(int code) {
  return code == ENOSYS || code == EPERM || code == EOPNOTSUPP || code == EINVAL;
}

constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

class PosixDirectorySearch final : public DirectorySearch {
 public:
  PosixDirectorySearch(DIR* dir, std::string_view pattern) : m_dir(dir), m_pattern(pattern) {}
  ~PosixDirectorySearch() override { closedir(m_dir); }
  PosixDirectorySearch(const PosixDirectorySearch&) = delete;
  PosixDirectorySearch& operator=(const PosixDirectorySearch&) = delete;

  bool Next(std::string& name, SystemError& error) override {
    for (;;) {
      // readdir() tells the end of the list from a failure only through errno.
      errno = 0;
      const dirent* entry = readdir(m_dir);
      if (entry == nullptr) {
        if (errno != 0) SetFromErrno(error, errno);
        return false;
      }
      const std::string_view entryName(entry->d_name);
      if (entryName == "." || entryName == "..") continue;
      if (m_pattern.Matches(entryName)) {
        name.assign(entryName);
        return true;
      }
    }
  }

 private:
  DIR* m_dir;
  Wildcard m_pattern;
};

// A folder of a walk is listed once, straight from its descriptor with getdents64(): no
// directory stream, whose setup asks the system twice more what it already knows, for each of
// the thousands of folders of an archive.
class FolderSearch final : public DirectorySearch {
 public:
  FolderSearch(int fd, std::string_view pattern, bool subfolders)
      : m_fd(fd), m_pattern(pattern), m_subfolders(subfolders), m_buffer(new char[kBufferSize]) {}

  bool Next(std::string& name, SystemError& error) override {
    for (;;) {
      if (m_at == m_end) {
        ssize_t got;
        do {
          got = getdents64(m_fd, m_buffer.get(), kBufferSize);
        } while (got < 0 && errno == EINTR);
        if (got < 0) SetFromErrno(error, errno);
        if (got <= 0) return false;
        m_at = 0;
        m_end = static_cast<std::size_t>(got);
      }
      dirent64 entry;
      std::memcpy(&entry, m_buffer.get() + m_at, offsetof(dirent64, d_name));
      const char* const entryName = m_buffer.get() + m_at + offsetof(dirent64, d_name);
      m_at += entry.d_reclen;
      const std::string_view view(entryName);
      if (view == "." || view == "..") continue;
      m_matches = m_pattern.Matches(view);
      m_isSubfolder = m_subfolders && IsFolderEntry(entry.d_type, entryName);
      if (m_matches || m_isSubfolder) {
        name.assign(view);
        return true;
      }
    }
  }

  bool Matches() const override { return m_matches; }
  bool IsSubfolder() const override { return m_isSubfolder; }

 private:
  static constexpr std::size_t kBufferSize = std::size_t{32} * 1024;

  // As find does: the entry's type where the file system gives it, and a stat only where not.
  // A link is never followed; an entry gone meanwhile is no folder.
  bool IsFolderEntry(unsigned char type, const char* entryName) const {
    if (type != DT_UNKNOWN) return type == DT_DIR;
    struct stat status {};
    return fstatat(m_fd, entryName, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
  }

  int m_fd;  ///< the folder's, which it does not own
  Wildcard m_pattern;
  bool m_subfolders;
  std::unique_ptr<char[]> m_buffer;
  std::size_t m_at = 0;
  std::size_t m_end = 0;
  bool m_matches = true;
  bool m_isSubfolder = false;
};

class PosixFolder final : public Folder {
 public:
  PosixFolder(int fd, const struct stat& status)
      : m_fd(fd),
        m_id{static_cast<unsigned long long>(status.st_dev),
             static_cast<unsigned long long>(status.st_ino)} {}
  ~PosixFolder() override { close(m_fd); }
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;

  static std::unique_ptr<Folder> Open(int parent, const char* name, int flags, SystemError& error) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
      SetFromErrno(error, errno);
      if (fd >= 0) close(fd);
      return nullptr;
    }
    return std::make_unique<PosixFolder>(fd, status);
  }

  // From the start of the folder's list, whatever a search before this one read of it.
  std::unique_ptr<DirectorySearch> FindEntries(const char* pattern, bool subfolders,
                                               SystemError& error) override {
    if (m_searched && lseek(m_fd, 0, SEEK_SET) != 0) {
      SetFromErrno(error, errno);
      return nullptr;
    }
    m_searched = true;
    return std::make_unique<FolderSearch>(m_fd, pattern, subfolders);
  }

  // Not followed: a link put in the folder's place since it was listed is refused (ELOOP).
  std::unique_ptr<Folder> OpenSubfolder(const std::string& name, SystemError& error) override {
    return Open(m_fd, name.c_str(), O_NOFOLLOW, error);
  }

  FolderId Id() const override { return m_id; }

 private:
  int m_fd;
  FolderId m_id;
  bool m_searched = false;
};

// A share reached through FUSE (smbnetfs) may refuse to remove a file just closed: the close
// reaches the file system after the removal, which for a file still open there is a rename to
// .fuse_hidden*, and the server refuses to rename a file it holds open (EBUSY). Tried again until
// the close has arrived, for a few seconds at most. A file this process has just created is
// never busy otherwise.
void RemoveJustClosed(const char* name) {
  long pause = 1000000;  // nanoseconds: 1 ms, doubled up to 128 ms, about 5 s in all
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (unlink(name) == 0 || errno != EBUSY) return;
    const timespec wait{0, pause};
    nanosleep(&wait, nullptr);
    if (pause < 128000000) pause *= 2;
  }
}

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

void InstallCleanupHandlersOnce() {
  static const bool installed = (InstallCleanupHandlers(), true);
  (void)installed;
}

// Blocks the cleanup signals in this thread for its lifetime, so that a file is never created or
// renamed without the handler knowing.
class CleanupSignalsBlocked {
 public:
  CleanupSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : kCleanupSignals) sigaddset(&set, signalNumber);
    pthread_sigmask(SIG_BLOCK, &set, &m_previous);
  }
  ~CleanupSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
  CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
  CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

 private:
  sigset_t m_previous;
};

class PosixReplacementFile final : public ReplacementFile {
 public:
  // Called with the cleanup signals blocked.
  PosixReplacementFile(int fd, std::string tempName, std::string name)
      : m_fd(fd), m_tempName(std::move(tempName)), m_name(std::move(name)) {
    if (g_pendingSet == 0 && m_tempName.size() < sizeof g_pendingName) {
      std::memcpy(g_pendingName, m_tempName.c_str(), m_tempName.size() + 1);
      g_pendingFd = m_fd;
      g_pendingSet = 1;
      m_pending = true;
    }
  }
  PosixReplacementFile(const PosixReplacementFile&) = delete;
  PosixReplacementFile& operator=(const PosixReplacementFile&) = delete;

  ~PosixReplacementFile() override {
    CleanupSignalsBlocked blocked;
    if (m_fd >= 0) close(m_fd);
    if (!m_committed) RemoveJustClosed(m_tempName.c_str());
    Forget();
  }

  // The new file takes the old one's permissions, so that a private file stays private, and its
  // owner and group where the process may set them. As with `sed -i`, an owner that cannot be
  // kept is no failure: the file is then the writer's, with at least the old group if possible.
  bool TakeOldPermissions(SystemError& error) override {
    struct stat old;
    if (lstat(m_name.c_str(), &old) != 0) {
      if (errno == ENOENT) return true;
      SetFromErrno(error, errno);
      return false;
    }
    if (!S_ISREG(old.st_mode)) return true;  // a link or other entry is replaced, not copied
    struct stat now;
    if (fstat(m_fd, &now) != 0) {
      SetFromErrno(error, errno);
      return false;
    }
    // The owner first: changing it may clear set-id bits that the mode then restores. Most old
    // files are the writer's own already, and a change of owner that changes nothing still
    // costs the file system a journal entry of its own.
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
      if (fchown(m_fd, old.st_uid, old.st_gid) != 0) {
        fchown(m_fd, static_cast<uid_t>(-1), old.st_gid);
      }
      if (fstat(m_fd, &now) != 0) {
        SetFromErrno(error, errno);
        return false;
      }
    }
    const mode_t wanted = old.st_mode & 07777;
    if ((now.st_mode & 07777) == wanted) return true;
    if (fchmod(m_fd, wanted) == 0) return true;
    const int code = errno;
    // Where modes cannot be kept, a new file that grants no one more than the old one did is as
    // good: refused only where it would open up a private file.
    if (KeepsNoModes(code) && fstat(m_fd, &now) == 0 && (now.st_mode & 07777 & ~wanted) == 0) {
      return true;
    }
    SetFromErrno(error, code);
    return false;
  }

  bool Write(const char* data, std::size_t size, SystemError& error) override {
    while (size > 0) {
      const ssize_t written = write(m_fd, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        SetFromErrno(error, errno);
        return false;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }

  bool Close(SystemError& error) override {
    // Without the sync a crash after the rename could leave an empty file under the old name.
    int result;
    do {
      result = fsync(m_fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      SetFromErrno(error, errno);
      return false;
    }
    CleanupSignalsBlocked blocked;
    const int fd = m_fd;
    m_fd = -1;
    if (m_pending) g_pendingFd = -1;
    if (close(fd) != 0 && errno != EINTR) {
      SetFromErrno(error, errno);
      return false;
    }
    return true;
  }

  // The rename is not synced: a power cut just after it leaves the old file or the new one, each
  // whole, and syncing the folder would cost a journal commit of its own on every run.
  bool Commit(SystemError& error) override {
    CleanupSignalsBlocked blocked;
    if (rename(m_tempName.c_str(), m_name.c_str()) != 0) {
      int code = errno;
      // An SFTP server without posix-rename refuses to rename over an existing file.
      if ((code != EPERM && code != EEXIST) || !ReplaceInTwoSteps(code)) {
        SetFromErrno(error, code);
        return false;
      }
    }
    m_committed = true;
    Forget();
    return true;
  }

  OldFileAside LeftAside() const override { return m_aside; }

 private:
  // The old file is set aside under a name of its own, the new one takes its name, and only then
  // is the old one removed: its bytes are never without a name. A refusal that was not about the
  // existing file (a sticky folder, an immutable file) refuses setting it aside too. Where the
  // old file cannot be put back, or removed, its name is kept for the user to be told.
  bool ReplaceInTwoSteps(int& code) {
    struct stat st;
    std::string aside;
    for (int attempt = 0;; ++attempt) {
      if (attempt == 100) return false;
      aside = TemporaryName(m_name, kNameLetters);
      if (lstat(aside.c_str(), &st) != 0 && errno == ENOENT) break;
    }
    if (rename(m_name.c_str(), aside.c_str()) != 0) return false;
    if (rename(m_tempName.c_str(), m_name.c_str()) != 0) {
      code = errno;
      if (rename(aside.c_str(), m_name.c_str()) != 0) {
        m_aside.name = aside;
        SetFromErrno(m_aside.error, errno);
      }
      return false;
    }
    if (unlink(aside.c_str()) != 0) {
      m_aside.name = aside;
      SetFromErrno(m_aside.error, errno);
    }
    return true;
  }

  void Forget() {
    if (m_pending) {
      g_pendingSet = 0;
      g_pendingFd = -1;
    }
    m_pending = false;
  }

  int m_fd;
  std::string m_tempName;
  std::string m_name;
  bool m_committed = false;
  bool m_pending = false;
  OldFileAside m_aside;
};

// The replaced entry is swapped by rename(), which ignores the old file's permissions; refuse
// here what a plain create-and-truncate would have been refused.
bool OldFileMayBeReplaced(const char* name, SystemError& error) {
  struct stat st;
  if (lstat(name, &st) != 0) {
    if (errno == ENOENT) return true;
    SetFromErrno(error, errno);
    return false;
  }
  if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)) return true;  // rename() decides for these
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    SetFromErrno(error, EACCES);
    return false;
  }
  if (faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) {
    SetFromErrno(error, errno);
    return false;
  }
  return true;
}

class PosixFileSystem final : public FileSystem {
 public:
  bool ReadCurrentDirectory(std::string& directory, SystemError& error) override {
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) {
        SetFromErrno(error, errno);
        return false;
      }
      buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    directory = std::move(buffer);
    return true;
  }

  std::unique_ptr<DirectorySearch> FindEntries(const char* pattern, SystemError& error) override {
    DIR* dir = opendir(".");
    if (dir == nullptr) {
      SetFromErrno(error, errno);
      return nullptr;
    }
    return std::make_unique<PosixDirectorySearch>(dir, pattern);
  }

  std::unique_ptr<Folder> OpenCurrentDirectory(SystemError& error) override {
    return PosixFolder::Open(AT_FDCWD, ".", 0, error);
  }

  bool MayReplace(const char* name, SystemError& error) override {
    return OldFileMayBeReplaced(name, error);
  }

  TargetKind KindOfTarget(const char* name) override {
    struct stat status {};
    if (lstat(name, &status) != 0) return {};  // MayReplace() and the new file tell what fails
    TargetKind target;
    if (S_ISLNK(status.st_mode)) {
      if (stat(name, &status) != 0) return {};  // a link to nothing is replaced
      target.throughLink = true;
    }
    target.kind = S_ISCHR(status.st_mode)    ? EntryKind::kCharacterDevice
                  : S_ISBLK(status.st_mode)  ? EntryKind::kBlockDevice
                  : S_ISFIFO(status.st_mode) ? EntryKind::kFifo
                  : S_ISSOCK(status.st_mode) ? EntryKind::kSocket
                                             : EntryKind::kFileOrNothing;
    if (target.kind == EntryKind::kFileOrNothing) target.throughLink = false;
    return target;
  }

  std::unique_ptr<ReplacementFile> CreateReplacement(const char* name,
                                                     SystemError& error) override {
    InstallCleanupHandlersOnce();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string tempName = TemporaryName(name, kNameLetters);
      CleanupSignalsBlocked blocked;
      // Mode 0666 lets the umask and any default ACL give the file what a plain create would.
      const int fd =
          open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) return std::make_unique<PosixReplacementFile>(fd, tempName, name);
      if (errno != EEXIST) {
        SetFromErrno(error, errno);
        return nullptr;
      }
    }
    SetFromErrno(error, EEXIST);
    return nullptr;
  }
};

}  // namespace

bool IsExistingFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool AbsoluteSystemPath(const std::string& path, std::string& absolute, SystemError& error) {
  if (!path.empty() && path[0] == '/') {
    absolute = path;
    return true;
  }
  std::string directory;
  if (!SystemFileSystem().ReadCurrentDirectory(directory, error)) return false;
  if (directory.back() != '/') directory += '/';
  absolute = directory + path;
  return true;
}

bool IsFolder(const std::string& systemPath) {
  struct stat status {};
  return stat(systemPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool ChangeDirectory(const std::string& directory, SystemError& error) {
  if (chdir(directory.c_str()) != 0) {
    SetFromErrno(error, errno);
    return false;
  }
  return true;
}

std::string ShownText(const std::string& systemText) { return systemText; }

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

FileSystem& SystemFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace platform
