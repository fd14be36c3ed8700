// The walk of a generation: the folders whose drawings it writes, in the order it writes them, and
// each one's listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "programfile/FolderNames.h"
#include "programfile/FoldersWalked.h"
#include "programfile/Format.h"
#include "programfile/ListingAhead.h"
#include "programfile/WriteProgramFile.h"

namespace programfile {

/// A folder of a walk: how its path is written and told, and what of it is still to tell.
struct FolderPath {
  std::string written;          ///< its path as drawing blocks write it
  std::string relative;         ///< below the top folder, as the system names it; "" for the top
  std::string relativeWritten;  ///< below the top folder, as drawing blocks write it
  std::uint32_t record = 0;     ///< in FolderNames
  bool accepted = true;         ///< whether I-Deas takes `written`
  /// Its own name told, once it is in a path written: written in its short form, or not taken.
  bool tellShortForm = false;
  bool tellRejected = false;
  bool counted = false;  ///< its drawings counted among the folders'
};

/// The folders of a generation in the order their drawings are written: the working directory;
/// with `recursive`, the tree below it too, depth first, a folder's own entries before its
/// subfolders', each in the order the system lists them. One folder is a tree of one, searched as
/// it always was, for its drawings only. A subfolder is opened from its parent by name and walked
/// once however many paths reach it; a tree's folders are listed ahead, several at once
/// (ListingAhead), and taken in this order. The writer reads one folder's entries at a time
/// (Next, Entry), then moves on (NextFolder): where a folder and its listing come from is this
/// class's alone.
class Walk {
 public:
  /// `top`: how the working directory, `directory`, is written. `threads`: how many list a
  /// tree's folders ahead of the writer.
  Walk(platform::FileSystem& fileSystem, bool recursive, bool longNames,
       const std::string& directory, FolderPath top, unsigned threads = 0);
  ~Walk();
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  /// Opens the working directory and starts its listing; false with `error` where it cannot.
  bool Start(platform::SystemError& error);

  /// The next entry of the folder being listed; false at its end or with `error`. A subfolder is
  /// kept to walk after this folder where its name can be written: a name the file cannot carry
  /// would stand in every path below it, and so it is left out with all it holds.
  bool Next(std::string& name, platform::SystemError& error) {
    return m_listing->Next(name, error);
  }
  /// What the listing tells of the entry Next gave.
  const platform::DirectorySearch& Entry() const { return *m_listing; }
  /// Whether that entry is a subfolder kept to walk.
  bool EntryKept() const { return m_listing->Kept(); }
  /// Lets go of the listing, at its end or where it failed; NextFolder starts the next.
  void EndListing() { m_listing.reset(); }
  /// The folder listed last, listed again from its start, its subfolders not told.
  std::unique_ptr<platform::DirectorySearch> ListAgain(platform::SystemError& error) const;

  /// The folder listed last.
  FolderPath& Here() { return m_levels.back().path; }
  const FolderPath& Here() const { return m_levels.back().path; }
  bool AtTop() const { return m_levels.size() == 1; }
  /// Calls `visit` with each folder from the top down to the one listed last, and its paths below
  /// the top folder, as the system names it and as drawing blocks write it.
  template <typename Visit>
  void ForEachOnPath(Visit visit) {
    const FolderPath& here = Here();
    for (Level& level : m_levels) {
      visit(level.path, std::string_view(here.relative).substr(0, level.relative),
            std::string_view(here.relativeWritten).substr(0, level.relativeWritten));
    }
  }
  /// The folders' full paths, by FolderPath::record.
  const FolderNames& Names() const { return m_names; }

  /// Starts the listing of the next folder in depth-first order; false where none is left, or
  /// where the walk cannot go on (Failure). The subfolders it could not enter or list, or reached
  /// again, it tells in `findings`.
  bool NextFolder(Findings& findings);
  /// Why the walk could not go on, where it could not (Step::kNone where it could): the process
  /// may open too few files, or a folder failed for a reason not its own.
  Step Failure(platform::SystemError& error, std::string& folder) const {
    error = m_failure;
    folder = m_failedFolder;
    return m_failureStep;
  }
  /// Whether a listing's failure part-way stops the walk, rather than the folder being told
  /// listed in part: where it is not the folder's fault. The step it fails with.
  static Step StepFor(const platform::SystemError& error) {
    if (platform::IsOutOfDescriptors(error)) return Step::kTooFewOpenFiles;
    return platform::IsNotThere(error) ? Step::kNone : Step::kTreeUnreadable;
  }

 private:
  /// Only the folder listed last keeps its paths: each folder above it, the length of its own,
  /// which begin those (memory linear in depth, not its square).
  struct Level {
    ahead::Node* node = nullptr;  ///< the writer's, until the walk leaves it
    FolderPath path;
    std::size_t written = 0;
    std::size_t relative = 0;
    std::size_t relativeWritten = 0;
  };

  void Push(Level level);
  void Pop();

  /// Starts listing `node`, the next folder in the walk's order; false where it is not walked.
  bool Enter(ahead::Node* node, Findings& findings);

  platform::FileSystem& m_fileSystem;
  bool m_recursive;
  bool m_longNames;
  std::vector<Level> m_levels;
  std::unique_ptr<Listing> m_listing;
  FolderNames m_names;
  FoldersWalked m_walked;
  platform::SystemError m_failure;
  std::string m_failedFolder;
  Step m_failureStep = Step::kNone;
  mutable ListingAhead m_ahead;  ///< a folder listed again may need opening again
};

}  // namespace programfile
