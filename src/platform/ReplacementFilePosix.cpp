// The replacement file on POSIX systems: the new version written under a temporary name beside
// the old file, and put in its place in one rename, or in two steps where a rename over it is
// refused; and the removal of a file just closed, which a share may refuse for a while.

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/FileSystem.h"
#include "platform/FileSystemPosixInternal.h"
#include "platform/TemporaryName.h"

namespace platform {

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

namespace {

// What fchmod() says on a file system that keeps no modes of its own: FAT and exFAT through FUSE,
// SSHFS to such a volume, ntfs-3g without its permissions option.
bool KeepsNoModes(int code) {
  return code == ENOSYS || code == EPERM || code == EOPNOTSUPP || code == EINVAL;
}

constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

class PosixReplacementFile final : public ReplacementFile {
 public:
  // Called with the cleanup signals blocked.
  PosixReplacementFile(int fd, std::string tempName, std::string name)
      : m_fd(fd),
        m_tempName(std::move(tempName)),
        m_name(std::move(name)),
        m_pending(CoverOnSignal(m_tempName, m_fd)) {}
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
        // Not the owner: the group alone, where it may be given; the outcome is read back below.
        const int groupOnly = fchown(m_fd, static_cast<uid_t>(-1), old.st_gid);
        static_cast<void>(groupOnly);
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
    if (m_pending) CoveredFileClosed();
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
    if (m_pending) UncoverOnSignal();
    m_pending = false;
  }

  int m_fd;
  std::string m_tempName;
  std::string m_name;
  bool m_committed = false;
  bool m_pending = false;
  OldFileAside m_aside;
};

}  // namespace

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

std::unique_ptr<ReplacementFile> CreateReplacementFile(const char* name, SystemError& error) {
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

}  // namespace platform
