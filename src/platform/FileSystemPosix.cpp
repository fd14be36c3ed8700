#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/TemporaryName.h"
#include "platform/Wildcard.h"

namespace platform {

const char kPathSeparator = '/';

namespace {

void SetFromErrno(SystemError& error, int code) {
  error.code = code;
  error.reason = std::strerror(code);
}

class PosixDirectorySearch final : public DirectorySearch {
 public:
  PosixDirectorySearch(DIR* dir, std::string pattern) : m_dir(dir), m_pattern(std::move(pattern)) {}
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
      const char* entryName = entry->d_name;
      if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0) continue;
      if (MatchesWildcard(m_pattern, entryName)) {
        name.assign(entryName);
        return true;
      }
    }
  }

 private:
  DIR* m_dir;
  std::string m_pattern;
};

class PosixReplacementFile final : public ReplacementFile {
 public:
  PosixReplacementFile(int fd, std::string tempName, std::string name)
      : m_fd(fd), m_tempName(std::move(tempName)), m_name(std::move(name)) {}
  PosixReplacementFile(const PosixReplacementFile&) = delete;
  PosixReplacementFile& operator=(const PosixReplacementFile&) = delete;

  ~PosixReplacementFile() override {
    if (m_fd >= 0) close(m_fd);
    if (!m_committed) unlink(m_tempName.c_str());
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
    const int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0 && errno != EINTR) {
      SetFromErrno(error, errno);
      return false;
    }
    return true;
  }

  bool Commit(SystemError& error) override {
    if (rename(m_tempName.c_str(), m_name.c_str()) != 0) {
      SetFromErrno(error, errno);
      return false;
    }
    m_committed = true;
    // Best effort: makes the rename itself durable where the file system allows it.
    const int dirFd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      fsync(dirFd);
      close(dirFd);
    }
    return true;
  }

 private:
  int m_fd;
  std::string m_tempName;
  std::string m_name;
  bool m_committed = false;
};

// The replaced entry is swapped by rename(), which ignores the old file's permissions; refuse
// here what a plain create-and-truncate would have been refused.
bool MayReplace(const char* name, SystemError& error) {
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

  bool ChangeDirectory(const std::string& directory, SystemError& error) override {
    if (chdir(directory.c_str()) != 0) {
      SetFromErrno(error, errno);
      return false;
    }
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

  std::unique_ptr<ReplacementFile> CreateReplacement(const char* name,
                                                     SystemError& error) override {
    if (!MayReplace(name, error)) return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string tempName =
          TemporaryName(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
      // Mode 0666 lets the umask and any default ACL give the file what a plain create would.
      const int fd =
          open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) return std::make_unique<PosixReplacementFile>(fd, std::move(tempName), name);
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

FileSystem& SystemFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace platform
