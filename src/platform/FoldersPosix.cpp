// The listings on POSIX systems: the working directory's search, and the folders of a walk held
// open by descriptor, each listed straight from it.

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/FileSystemPosixInternal.h"
#include "platform/Wildcard.h"

namespace platform {

namespace {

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

}  // namespace

std::unique_ptr<DirectorySearch> FindCurrentDirectoryEntries(const char* pattern,
                                                             SystemError& error) {
  DIR* dir = opendir(".");
  if (dir == nullptr) {
    SetFromErrno(error, errno);
    return nullptr;
  }
  return std::make_unique<PosixDirectorySearch>(dir, pattern);
}

std::unique_ptr<Folder> OpenCurrentDirectoryFolder(SystemError& error) {
  return PosixFolder::Open(AT_FDCWD, ".", 0, error);
}

namespace {

// The descriptors the process holds now, its standard streams at least; the listing's own is not
// counted.
std::size_t DescriptorsHeld() {
  for (const char* const folder : {"/proc/self/fd", "/dev/fd"}) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) continue;
    std::size_t held = 0;
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ++held;
    }
    closedir(dir);
    return held > 0 ? held - 1 : 0;
  }
  return 3;
}

}  // namespace

std::size_t FoldersHeldOpenAtMost() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return 1 << 20;
  const auto limit = static_cast<std::size_t>(std::min<rlim_t>(files.rlim_cur, 1 << 20));
  const std::size_t held = DescriptorsHeld();
  return limit > held ? limit - held : 0;
}

bool IsNotThere(const SystemError& error) {
  switch (error.code) {
    case EACCES:  // no right to enter or list it
    case EPERM:
    case ENOENT:        // removed since its parent was listed
    case ENOTDIR:       // a file put in its place
    case ELOOP:         // a link put in its place, which the walk does not follow
    case ENAMETOOLONG:  // a name longer than the system opens
      return true;
    default:  // EIO, ENOTCONN, ESTALE, ETIMEDOUT, EHOSTDOWN, ECONNABORTED, ENXIO, ENOMEM, ...
      return false;
  }
}

bool IsOutOfDescriptors(const SystemError& error) {
  return error.code == EMFILE || error.code == ENFILE;
}

SystemError OutOfDescriptorsError() {
  SystemError error;
  SetFromErrno(error, EMFILE);
  return error;
}

SystemError FolderGoneError() {
  SystemError error;
  SetFromErrno(error, ENOENT);
  return error;
}

}  // namespace platform
