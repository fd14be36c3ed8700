// The file calls on POSIX systems behind FileSystem, and the small queries beside them: the
// system's errors, what stands where a file is to be written, a path made absolute.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/FileSystemPosixInternal.h"

namespace platform {

// Turns errno values into SystemError and answers questions about paths with stat, lstat and
// getcwd. The one PosixFileSystem object, reached through SystemFileSystem(), works out the
// current directory and the kind of a target itself and hands listings and replacement files on to
// the functions of the internal header. Where a call here fails and takes a SystemError, that is
// filled from errno before the return. The working directory belongs to the whole process, so
// ChangeDirectory() alters what later relative names mean.
std::string ErrorText(int code) { return std::strerror(code); }

bool IsReadOnlyMedium(const SystemError& error) { return error.code == EROFS; }

bool IsNoRightToWrite(const SystemError& error) {
  return error.code == EACCES || error.code == EPERM;
}

const char kPathSeparator = '/';

void SetFromErrno(SystemError& error, int code) {
  error.code = code;
  error.reason = ErrorText(code);
  // Local file systems replace a file whoever holds it open; SMB clients refuse with these.
  error.heldOpen = code == EBUSY || code == ETXTBSY;
}

namespace {

class PosixFileSystem final : public FileSystem {
 public:
  bool ReadCurrentDirectory(std::string& directory, SystemError& error) override {
    std::string buffer(256, '\0');
    // Doubles the buffer while the path does not fit: 300 bytes and their NUL fail at 256 and fit
    // at 512. Any other errno would repeat for ever, so it ends the loop.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) {
        SetFromErrno(error, errno);
        return false;
      }
      buffer.resize(buffer.size() * 2);
    }
    // Cuts the unused zeros off; with them, AbsoluteSystemPath() would see a NUL as the last
    // character and append after it.
    buffer.resize(std::strlen(buffer.c_str()));
    directory = std::move(buffer);
    return true;
  }

  std::unique_ptr<DirectorySearch> FindEntries(const char* pattern, SystemError& error) override {
    return FindCurrentDirectoryEntries(pattern, error);
  }

  std::unique_ptr<Folder> OpenCurrentDirectory(SystemError& error) override {
    return OpenCurrentDirectoryFolder(error);
  }

  bool MayReplace(const char* name, SystemError& error) override {
    return OldFileMayBeReplaced(name, error);
  }

  TargetKind KindOfTarget(const char* name) override {
    struct stat status {};
    if (lstat(name, &status) != 0) return {};  // MayReplace() and the new file tell what fails
    TargetKind target;
    if (S_ISLNK(status.st_mode)) {
      // Overwrites the link's own status, so the tests below judge what it leads to.
      if (stat(name, &status) != 0) return {};  // a link to nothing is replaced
      target.throughLink = true;
    }
    target.kind = S_ISCHR(status.st_mode)    ? EntryKind::kCharacterDevice
                  : S_ISBLK(status.st_mode)  ? EntryKind::kBlockDevice
                  : S_ISFIFO(status.st_mode) ? EntryKind::kFifo
                  : S_ISSOCK(status.st_mode) ? EntryKind::kSocket
                                             : EntryKind::kFileOrNothing;
    // Only a link to a device, FIFO or socket stays marked: one to /dev/null does, one to a
    // regular file or folder does not.
    if (target.kind == EntryKind::kFileOrNothing) target.throughLink = false;
    return target;
  }

  std::unique_ptr<ReplacementFile> CreateReplacement(const char* name,
                                                     SystemError& error) override {
    return CreateReplacementFile(name, error);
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
  // The root already ends in a slash: "/" and "a" give "/a". Dots and links in the path stay
  // unresolved.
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

FileSystem& SystemFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace platform
