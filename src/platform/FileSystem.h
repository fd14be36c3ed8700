#pragma once

#include <cstddef>
#include <memory>
#include <string>

// Our stand-in for the operating system's file calls. Every call reports failure through its
// result and a SystemError; none throws. The names and paths a generation reads and writes
// (FileSystem) are byte strings in the system's own encoding, the bytes the program file holds:
// the ANSI code page on Windows. Everything else here, the paths the user gives and the texts the
// user is shown, is UTF-8 on Windows, where the wide-character API takes it, and the system's own
// bytes elsewhere.
namespace platform {

/// What the operating system said when a call failed.
struct SystemError {
  int code = 0;        ///< errno on POSIX, GetLastError() on Windows; 0 when nothing failed
  std::string reason;  ///< the system's own words for it, as the user is shown text
};

/// The system's own words for error `code` (errno on POSIX, GetLastError() on Windows), without
/// the line break and full stop Windows ends them with.
std::string ErrorText(int code);

/// One pass over the entries of the working directory whose names match a wildcard pattern, in
/// the order the system yields them.
class DirectorySearch {
 public:
  virtual ~DirectorySearch() = default;

  /// Sets `name` to the next matching entry and returns true. Returns false at the end of the list
  /// with `error.code` 0, or when the listing failed, with the reason in `error`.
  virtual bool Next(std::string& name, SystemError& error) = 0;
  /// Whether the name Next() gave last is the entry's name exactly. On Windows, names are kept in
  /// UTF-16 and given in the ANSI code page; a name with a character that has no form there
  /// (Korean under a Chinese code page, an emoji under any) cannot be, and comes instead in UTF-8,
  /// for the user to be shown: as bytes of the code page it would name no file.
  virtual bool NameIsExact() const { return true; }
};

/// A new version of a file, written aside in the same directory and put in place only by Commit().
/// Destroyed before Commit() succeeded, it removes what it wrote and leaves the old file as it was.
class ReplacementFile {
 public:
  virtual ~ReplacementFile() = default;

  virtual bool Write(const char* data, std::size_t size, SystemError& error) = 0;
  /// Makes the written bytes durable and closes them.
  virtual bool Close(SystemError& error) = 0;
  /// Puts the closed file in place of the old one, in one step.
  virtual bool Commit(SystemError& error) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// The absolute path of the process's working directory as the system reports it. On Windows,
  /// a path the ANSI code page cannot hold is a failure (ERROR_NO_UNICODE_TRANSLATION).
  virtual bool ReadCurrentDirectory(std::string& directory, SystemError& error) = 0;
  /// Starts a search of the working directory. Matching ignores letter case; entries of every
  /// kind match. An empty directory is an empty search, not a failure.
  virtual std::unique_ptr<DirectorySearch> FindEntries(const char* pattern, SystemError& error) = 0;
  /// Fails when the existing entry `name` of the working directory may not be replaced:
  /// read-only, not writable by this process, held open by another program.
  virtual bool MayReplace(const char* name, SystemError& error) = 0;
  /// Starts the new version of `name` in the working directory; it takes the old file's
  /// permissions and, where the process may set them, its owner. Fails when no new file can be
  /// created there. Checks nothing about the old file: ask MayReplace() first.
  virtual std::unique_ptr<ReplacementFile> CreateReplacement(const char* name,
                                                             SystemError& error) = 0;
};

/// The byte between a directory and a name in the system's paths.
extern const char kPathSeparator;

/// The running system's file calls.
FileSystem& SystemFileSystem();

/// Makes `directory`, as the user gave it, the process's working directory: for the front ends,
/// before a generation.
bool ChangeDirectory(const std::string& directory, SystemError& error);

/// Whether `path` names a file (not a folder) that exists, its links followed.
bool IsExistingFile(const std::string& path);

/// A name or path as a generation read it, as the user is shown text: on Windows from the ANSI
/// code page into UTF-8; elsewhere as it is.
std::string ShownText(const std::string& systemText);

}  // namespace platform
