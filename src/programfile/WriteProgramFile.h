// The generator's interface: what it is asked (Options), and what it did and found (Report).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace programfile {

/// Where a generation stopped.
enum class Step {
  kNone,              ///< it did not: the file was written
  kReadDirectory,     ///< the working directory could not be read
  kUnsafeDirectory,   ///< the directory's path holds a byte the file cannot carry
  kOldFileProtected,  ///< the old file may not be replaced, though the directory takes new files
  /// No new file could be created in the directory; where it takes none for want of the right or
  /// on a read-only medium, this is told rather than an old file it may not replace either.
  kCreateFile,
  kKeepPermissions,  ///< the new file could not be given the old one's permissions
  kKeepAttributes,   ///< the new file could not be given the old one's attributes (Windows)
  kFileInUse,        ///< another program holds the old file open and keeps it from being replaced
  kListDirectory,    ///< the directory could not be listed to its end
  kWriteFile,        ///< the new file could not be written, synced or closed
  kReplaceFile,      ///< the new file could not be put in place of the old one
  /// Nor could the old one, set aside to make room for it, be put back: its bytes are under
  /// Report::oldFileAside, and there is no program file.
  kRestoreOldFile,
  kCancelled,  ///< Options::progress asked to stop
  /// The program file's name is a drawing's (Options::outputPath matches the drawings' pattern):
  /// it would be listed as one, or take the place of one.
  kOutputIsDrawing,
  /// What stands under the program file's name is no file to replace: a device, a fifo, a socket
  /// (Report::target).
  kOutputNotAFile,
  /// The process may open too few files at once to walk the tree (EMFILE, ENFILE): no folder is
  /// left out for the walk's own lack of them. Report::error holds the system's reason.
  kTooFewOpenFiles,
  /// A folder of the tree could not be opened or listed for a reason that is not the folder's
  /// (platform::IsNotThere): the share or the disk failed, and a shorter file would leave out
  /// folders that are there. Report::failedFolder names it; Report::error holds the reason.
  kTreeUnreadable,
  /// Drawings were found and none of them can be written: every matching name, or in a tree every
  /// subfolder that could hold them, has a name the file cannot carry. The no-drawings notice
  /// would take the place of a file that may list them all; Findings::leftOut (and
  /// leftOutFolders) are kept to tell which, as renaming them is the remedy.
  kNothingWritable,
};

/// How many items of a list a report keeps; it counts them all: memory stays flat however many a
/// folder holds.
inline constexpr std::size_t kMaxNamesKept = 100;
/// How many names of a list a message lists before it gives the number of the rest: a message
/// box has no scroll bar, and a terminal's screen holds little more.
inline constexpr std::size_t kMaxNamesListed = 20;

/// A list that keeps its first `Cap` items and counts every one added. Read like the vector of
/// those it kept; `count` is how many there were.
template <typename T, std::size_t Cap = kMaxNamesKept>
struct CappedList {
  std::vector<T> items;
  std::size_t count = 0;

  /// Counts `item`, and keeps it while fewer than `Cap` are kept; whether it was kept.
  bool Add(T item) {
    ++count;
    if (items.size() >= Cap) return false;
    items.push_back(std::move(item));
    return true;
  }
  /// How many were counted and not kept.
  std::size_t More() const { return count - items.size(); }

  bool empty() const { return count == 0; }
  std::size_t size() const { return items.size(); }
  const T& operator[](std::size_t at) const { return items[at]; }
  T& operator[](std::size_t at) { return items[at]; }
  const T& front() const { return items.front(); }
  const T& back() const { return items.back(); }
  typename std::vector<T>::const_iterator begin() const { return items.begin(); }
  typename std::vector<T>::const_iterator end() const { return items.end(); }
};

/// An entry whose name matched but cannot be written into a drawing block, or in a walk of a tree,
/// a subfolder whose name cannot be, left out with all it holds.
struct LeftOutName {
  std::string name;          ///< in a tree, its path below the top folder
  unsigned char unsafeByte;  ///< the first byte of it that cannot be written
  /// Or: a character of it has no form in the system's code page (Windows), and `name` is in
  /// UTF-8, as the user is shown text (DirectorySearch::NameIsExact); `unsafeByte` is 0.
  bool notInCodePage = false;
  bool folder = false;
};

/// In a walk of a tree, a subfolder that could not be entered or listed, or only in part.
struct UnreadFolder {
  std::string path;  ///< below the top folder
  platform::SystemError error;
  bool inPart = false;  ///< what it listed before the failure is written, the rest left out
};

/// A name that stands more than once: in more than one folder of a tree, or in one folder in
/// other letter cases (`A1.asc` and `a1.ASC`, where the file system tells them apart). I-Deas
/// names each drawing's CGM after it, in one folder, so that such drawings overwrite each other's.
/// Letter case counts for nothing, as on Windows.
struct SameName {
  std::string name;  ///< as it stood where it was met a second time
  CappedList<std::string, kMaxNamesListed>
      folders;  ///< full paths; 1: in one folder, more than once
  /// In one folder (folders.count 1): its names as they stand there, in its listing's order.
  CappedList<std::string, kMaxNamesListed> names;
};

/// How far a walk has come.
struct Progress {
  std::size_t folders = 0;   ///< listed so far, and the one being listed
  std::size_t drawings = 0;  ///< found so far
};

/// The name of `leftOut` as the user is shown text, whichever form it came in.
std::string ShownName(const LeftOutName& leftOut);

/// What a walk found: drawings written, and what the user is told of. A failure tells none of it,
/// but for Step::kNothingWritable what was left out.
struct Findings {
  /// Where I-Deas does not take a path as it is but takes the short (8.3) form the system keeps
  /// (Windows), that form was written: the directory's, if so, and each name's.
  struct ShortForm {
    std::string longForm;
    std::string shortForm;
  };

  std::size_t drawingCount = 0;   ///< drawing blocks written
  std::size_t folderCount = 0;    ///< folders whose drawings they are
  std::size_t foldersWalked = 0;  ///< folders listed, with or without drawings
  CappedList<LeftOutName> leftOut;
  /// Of leftOut.count, the subfolders left out for their names, with all they hold; the rest are
  /// matching names.
  std::size_t leftOutFolders = 0;
  /// Written all the same, but I-Deas does not take them (IdeasAccepts): whether the directory is
  /// such a path, and such names.
  bool directoryIdeasRejects = false;
  CappedList<std::string> namesIdeasRejects;
  /// In a tree, each subfolder (below the top folder) whose name I-Deas does not take, where it
  /// is in drawings' paths written.
  CappedList<std::string> foldersIdeasRejects;
  /// The walk's own: what it could not read, and what it reached again by another path (a bind
  /// mount, a share mounted twice: walked once, where it was met first).
  CappedList<UnreadFolder> unreadFolders;
  CappedList<std::string> foldersMetTwice;
  /// The names that stand more than once, in a tree's folders or in one folder.
  CappedList<SameName> sameNames;
  std::string directoryShortForm;    ///< empty where the directory was written as it is
  CappedList<ShortForm> shortNames;  ///< in a tree, by their paths below the top folder
};

/// What a generation did. On failure nothing was changed: no program file was written, an old one
/// stays as it was, and no temporary file is left; but for kRestoreOldFile, where the old one's
/// bytes are under another name.
struct Report : Findings {
  static constexpr std::size_t kMaxNamesKept = programfile::kMaxNamesKept;
  static constexpr std::size_t kMaxNamesListed = programfile::kMaxNamesListed;

  std::string directory;     ///< the working directory, once read
  std::string path;          ///< the program file's full path, once the directory is read
  std::string outputFolder;  ///< the folder it goes in: `directory`, or another one's
  bool tree = false;         ///< a walk of the tree below the directory (Options::recursive)
  /// The full path the old file was set aside as and is still under, where it could not be put
  /// back (kRestoreOldFile) or, the file written, could not be removed; and the system's reason.
  std::string oldFileAside;
  platform::SystemError asideError;
  /// For kTreeUnreadable: the folder, below the directory.
  std::string failedFolder;
  Step failedStep = Step::kNone;
  platform::SystemError error;   ///< the system's reason, for the steps that have one
  unsigned char unsafeByte = 0;  ///< for kUnsafeDirectory
  platform::TargetKind target;   ///< for kOutputNotAFile

  bool Succeeded() const { return failedStep == Step::kNone; }
};

/// How a generation writes its paths, and where.
/// Folders listed at once beside the writer's: a share far away answers several requests in the
/// time of one, and on a local disk more threads than this only wait for each other.
inline constexpr unsigned kListingThreads = 8;

struct Options {
  /// Every path as the system reports it, even where I-Deas takes only its short form.
  bool longNames = false;
  /// The program file's absolute path, in the system's own encoding (AbsoluteSystemPath), for
  /// drawings in a folder where no file may be written; empty: vornex.prg in the working
  /// directory. Its drawings are the working directory's either way.
  std::string outputPath;
  /// The drawings of every folder below the working directory too, depth first: a folder's own
  /// in the order the system lists them, then each of its subfolders', in that order. Links to
  /// folders are not walked.
  bool recursive = false;
  /// How many threads list a tree's folders ahead of the one that writes, so that a share's
  /// round trips overlap; 0: each folder is listed as it is reached.
  unsigned listingThreads = kListingThreads;
  /// Told how far a walk has come, after each folder and every so many entries; returning false
  /// stops it (Step::kCancelled), and nothing is changed.
  std::function<bool(const Progress&)> progress;
};

/// Writes "vornex.prg" into the working directory (or to Options::outputPath), listing every
/// entry of the working directory (or, with Options::recursive, of the tree) that matches "*.asc"
/// in the order the system yields them, or the no-drawings notice where none is found; where
/// drawings are found and none can be written, nothing (Step::kNothingWritable). The old file is
/// replaced in one step, only once the new one is complete. A path that I-Deas does not
/// take as it is, it writes in its short form where the system has one that I-Deas takes; every
/// other path exactly as the system reports it. Shows nothing, throws nothing.
Report WriteProgramFile();
Report WriteProgramFile(platform::FileSystem& fileSystem, const Options& options = {});

}  // namespace programfile
