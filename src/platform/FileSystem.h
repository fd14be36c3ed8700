#pragma once

// Our stand-in for the operating system's file calls. Every call reports failure through its
// result and a SystemError; none throws. The names and paths a generation reads and writes
// (FileSystem, and the path AbsoluteSystemPath makes for it) are byte strings in the system's own
// encoding, the bytes the program file holds: the ANSI code page on Windows. The paths the user
// gives and the texts the user is shown are UTF-8 on Windows, where the wide-character API takes
// it, and the system's own bytes elsewhere.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

/// What the operating system said when a call failed.
struct SystemError {
  int code = 0;        ///< errno on POSIX, GetLastError() on Windows; 0 when nothing failed
  std::string reason;  ///< the system's own words for it, as the user is shown text
  /// The file is held open by another program, which keeps it from being replaced (a network
  /// share, or on Windows a program that did not share it): closing it there is the remedy.
  bool heldOpen = false;
};

/// Whether `error` is the system refusing to write on a read-only medium or file system (a CD, a
/// share mounted to read only).
bool IsReadOnlyMedium(const SystemError& error);
/// Whether `error` is the system refusing to write for want of the right to.
bool IsNoRightToWrite(const SystemError& error);

/// The system's own words for error `code` (errno on POSIX, GetLastError() on Windows), without
/// the line break and full stop Windows ends them with.
std::string ErrorText(int code);

/// One pass over the entries of a folder (the working directory, or a Folder of a walk) whose
/// names match a wildcard pattern, in the order the system yields them.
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
  /// Whether the entry Next() gave last matches the pattern. Only a search for subfolders
  /// (Folder::FindEntries) gives entries that do not: the subfolders, whatever their names.
  virtual bool Matches() const { return true; }
  /// Whether the entry Next() gave last is a folder to walk into: a folder itself, not a link to
  /// one (a symbolic link; on Windows a junction or another reparse point that stands for another
  /// name). Only a search for subfolders tells.
  virtual bool IsSubfolder() const { return false; }
  /// The short (8.3) name the system keeps beside the long name Next() gave last, in the same
  /// code page (Windows, on volumes that make them); empty where it keeps none or none is needed.
  virtual std::string ShortName() const { return {}; }
};

/// Where a replacement in two steps could not end as it should: the old file's bytes are still
/// under the name it set them aside as.
struct OldFileAside {
  /// Beside the file replaced, and in the same form as its name: relative to the working
  /// directory, or absolute. Empty where nothing is left aside.
  std::string name;
  SystemError error;  ///< why it could not be put back, or removed
};

/// A new version of a file, written aside in the file's folder and put in place only by Commit().
/// Destroyed before Commit() succeeded, it removes what it wrote and leaves the old file as it was.
class ReplacementFile {
 public:
  virtual ~ReplacementFile() = default;

  /// Gives the new file the old one's permissions and, where the process may set it, its owner.
  /// Permissions the file system cannot keep are no failure as long as the new file lets no one
  /// do more than the old one did.
  virtual bool TakeOldPermissions(SystemError& /*error*/) { return true; }
  virtual bool Write(const char* data, std::size_t size, SystemError& error) = 0;
  /// Makes the written bytes durable and closes them.
  virtual bool Close(SystemError& error) = 0;
  /// Gives the closed file the old one's attributes that putting it in place would not keep
  /// (Windows: hidden, system). Changes nothing of the old file.
  virtual bool TakeOldAttributes(SystemError& /*error*/) { return true; }
  /// Puts the closed file in place of the old one: in one step, or where the file system refuses
  /// to rename over an existing file, in two (the old file set aside under a temporary name, the
  /// new one put in its place, the old one then removed), so that its bytes always have a name.
  virtual bool Commit(SystemError& error) = 0;
  /// After Commit(): the old file's bytes where they were left set aside, because putting them
  /// back failed (Commit() failed) or removing them did (it succeeded).
  virtual OldFileAside LeftAside() const { return {}; }
};

/// What tells two folders apart: equal for one folder reached twice (through a bind mount).
struct FolderId {
  unsigned long long volume = 0;
  unsigned long long file = 0;
  bool operator==(const FolderId& other) const {
    return volume == other.volume && file == other.file;
  }
};

/// A folder held open for a walk of the tree below it, so that a subfolder is reached from its
/// parent by name: however deep the tree, no call takes a path longer than one name.
class Folder {
 public:
  virtual ~Folder() = default;

  /// Starts a search of the folder, as FileSystem::FindEntries() does of the working directory;
  /// with `subfolders`, every subfolder to walk is given as well, whatever its name.
  virtual std::unique_ptr<DirectorySearch> FindEntries(const char* pattern, bool subfolders,
                                                       SystemError& error) = 0;
  /// Opens the subfolder `name` that this folder's search gave. Fails where it cannot be entered,
  /// is gone, or is no longer a folder to walk (a link put in its place).
  virtual std::unique_ptr<Folder> OpenSubfolder(const std::string& name, SystemError& error) = 0;
  virtual FolderId Id() const = 0;
};

/// What stands under a name where a file is to be written, where it is not a file that can be
/// replaced: putting a file in its place would destroy it, or write to a device.
enum class EntryKind {
  kFileOrNothing,    ///< a file, a link to one, a folder, or nothing: a replacement decides
  kCharacterDevice,  ///< /dev/null, a terminal
  kBlockDevice,      ///< a disk
  kFifo,
  kSocket,
  kDevice,  ///< Windows: a device's name (NUL, CON, COM1, \\.\…)
  kPipe,    ///< Windows: a named pipe (\\.\pipe\…)
  kStream,  ///< Windows: an alternate data stream of a file (NAME:STREAM)
};

/// What stands under `name` (for a link, what it leads to) as a target of a write.
struct TargetKind {
  EntryKind kind = EntryKind::kFileOrNothing;
  bool throughLink = false;  ///< `name` is a link to it
};

/// The calls of a generation. The `name` of the file it writes (MayReplace, KindOfTarget,
/// CreateReplacement) is relative to the working directory (vornex.prg there) or an absolute path
/// (one AbsoluteSystemPath made, for the program file written elsewhere).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// The absolute path of the process's working directory as the system reports it. On Windows,
  /// a path the ANSI code page cannot hold is a failure (ERROR_NO_UNICODE_TRANSLATION).
  virtual bool ReadCurrentDirectory(std::string& directory, SystemError& error) = 0;
  /// The working directory's path in its short (8.3) form, each part that has a short name by
  /// it (Windows); empty where there is none, or it cannot be had exactly in the code page.
  virtual std::string ShortCurrentDirectory() { return {}; }
  /// Starts a search of the working directory. Matching ignores letter case; entries of every
  /// kind match. An empty directory is an empty search, not a failure.
  virtual std::unique_ptr<DirectorySearch> FindEntries(const char* pattern, SystemError& error) = 0;
  /// Opens the working directory for a walk of the tree below it.
  virtual std::unique_ptr<Folder> OpenCurrentDirectory(SystemError& error) = 0;
  /// Fails when the existing entry `name` may not be replaced: read-only, not writable by this
  /// process, held open by another program.
  virtual bool MayReplace(const char* name, SystemError& error) = 0;
  /// What stands under `name`, where it is not a file that a replacement may take the place of.
  /// A link is replaced, not followed, but one that leads to a device, a fifo or a socket counts
  /// as it: it names the device the user meant to write to.
  virtual TargetKind KindOfTarget(const char* /*name*/) { return {}; }
  /// Starts the new version of `name`, beside it in its folder. Fails when no new file can be
  /// created there. Checks nothing about the old file: ask MayReplace() first.
  virtual std::unique_ptr<ReplacementFile> CreateReplacement(const char* name,
                                                             SystemError& error) = 0;
};

/// The byte between a directory and a name in the system's paths.
extern const char kPathSeparator;

/// `name` in `folder`: one separator between them, none added after one that ends `folder` (a
/// root's).
inline std::string JoinPath(std::string folder, std::string_view name) {
  if (folder.empty() || folder.back() != kPathSeparator) folder += kPathSeparator;
  folder.append(name);
  return folder;
}

/// The running system's file calls.
FileSystem& SystemFileSystem();

/// How many more Folders the process may hold open at once: on POSIX its limit of open
/// descriptors less those it holds now; on Windows a Folder holds no handle, and the number is
/// large.
std::size_t FoldersHeldOpenAtMost();

/// Whether `error`, met opening or listing a folder of a walk, says that the folder is not there
/// for this user: no right to it, gone meanwhile, a name the system will not open. Such a folder is
/// left out and told. Every other failure is the medium's or the process's (a share that stopped
/// answering, a disk's error, too little memory), which would leave out folders that are there:
/// the walk fails instead.
bool IsNotThere(const SystemError& error);
/// Whether `error` is the system refusing to open one more file: the process (EMFILE) or the
/// system (ENFILE) holds as many as it may. Not the medium's fault, nor the folder's.
bool IsOutOfDescriptors(const SystemError& error);
/// That failure, for a walk that keeps to the room it has and found none left.
SystemError OutOfDescriptorsError();
/// A folder that is no longer there under its name: gone, or another put in its place.
SystemError FolderGoneError();

/// Makes `directory`, as the user gave it, the process's working directory: for the front ends,
/// before a generation.
bool ChangeDirectory(const std::string& directory, SystemError& error);

/// Whether `path` names a file (not a folder) that exists, its links followed.
bool IsExistingFile(const std::string& path);

/// `path`, as the user gave it, made absolute against the working directory of now and given in
/// the system's own encoding, the form a generation's file calls take: for the program file,
/// where it is written elsewhere than in the working directory. On Windows a path the ANSI code
/// page cannot hold is a failure (ERROR_NO_UNICODE_TRANSLATION).
bool AbsoluteSystemPath(const std::string& path, std::string& absolute, SystemError& error);

/// Whether `systemPath`, in the system's own encoding, names a folder, its links followed.
bool IsFolder(const std::string& systemPath);

/// A name or path as a generation read it, as the user is shown text: on Windows from the ANSI
/// code page into UTF-8; elsewhere as it is.
std::string ShownText(const std::string& systemText);

}  // namespace platform
