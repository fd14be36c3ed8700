#include "programfile/WriteProgramFile.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/Wildcard.h"
#include "programfile/Format.h"

namespace programfile {
namespace {

// Bytes gathered before they go to the file: large enough that the system calls do not show in
// the time, small enough that memory stays flat however many drawings there are.
constexpr std::size_t kFlushSize = std::size_t{64} * 1024;

Report& Fail(Report& report, Step step) {
  report.failedStep = step;
  report.drawingCount = 0;
  report.leftOut.clear();
  report.leftOutCount = 0;
  report.directoryIdeasRejects = false;
  report.namesIdeasRejects.clear();
  report.namesIdeasRejectsCount = 0;
  report.directoryShortForm.clear();
  report.shortNames.clear();
  report.shortNamesCount = 0;
  report.folderCount = 0;
  report.foldersWalked = 0;
  report.foldersIdeasRejects.clear();
  report.foldersIdeasRejectsCount = 0;
  report.unreadFolders.clear();
  report.unreadFoldersCount = 0;
  report.foldersMetTwice.clear();
  report.foldersMetTwiceCount = 0;
  report.sameNames.clear();
  report.sameNamesCount = 0;
  return report;
}

template <typename T>
void Keep(std::vector<T>& kept, std::size_t& count, T item) {
  if (++count <= Report::kMaxNamesKept) kept.push_back(std::move(item));
}

// How often a walk tells its progress, in entries, between the folders it tells after.
constexpr std::size_t kProgressEvery = 256;

// The folders of a walk by their names and their parents', for the same-name warning to name
// any of them: a few bytes a folder, not a path each.
class FolderNames {
 public:
  explicit FolderNames(std::string top) : m_top(std::move(top)) { m_records.push_back({0, 0, 0}); }

  std::uint32_t Add(std::uint32_t parent, const std::string& name) {
    m_records.push_back({parent, static_cast<std::uint32_t>(m_names.size()),
                         static_cast<std::uint32_t>(name.size())});
    m_names += name;
    return static_cast<std::uint32_t>(m_records.size() - 1);
  }

  std::string FullPath(std::uint32_t folder) const {
    std::vector<std::uint32_t> chain;
    for (; folder != 0; folder = m_records[folder].parent) chain.push_back(folder);
    std::string path = m_top;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
      if (path.empty() || path.back() != platform::kPathSeparator) path += platform::kPathSeparator;
      path.append(m_names, m_records[*at].offset, m_records[*at].length);
    }
    return path;
  }

 private:
  struct Record {
    std::uint32_t parent;
    std::uint32_t offset;
    std::uint32_t length;
  };
  std::string m_top;
  std::vector<Record> m_records;
  std::string m_names;
};

// Which names a walk has met, and in which folder last. A name is kept as a 64-bit fingerprint
// only, so that memory is a few bytes a drawing, not its name; two names alike in print are
// taken for one at odds of one in 2^64.
class NamesSeen {
 public:
  static constexpr std::uint32_t kNotKept = 0xFFFFFFFF;

  struct Slot {
    std::uint64_t fingerprint = 0;  ///< 0: an empty slot
    std::uint32_t folder = 0;       ///< where it was met last
    std::uint32_t sameName = 0;     ///< 1 + its index in Report::sameNames, or kNotKept
  };

  // The slot of `name`, new with `folder` if the name was not met before (`isNew`).
  Slot& Meet(std::string_view name, std::uint32_t folder, bool& isNew) {
    if ((m_used + 1) * 4 > m_size * 3) Grow();
    const std::uint64_t fingerprint = Fingerprint(name);
    Slot& slot = Find(fingerprint);
    isNew = slot.fingerprint == 0;
    if (isNew) {
      slot.fingerprint = fingerprint;
      slot.folder = folder;
      ++m_used;
    }
    return slot;
  }

 private:
  // FNV-1a over the name with ASCII letters folded, then mixed so that the low bits index well.
  static std::uint64_t Fingerprint(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : name) {
      const unsigned char byte = static_cast<unsigned char>(c);
      hash ^= byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
      hash *= 1099511628211ULL;
    }
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    return hash == 0 ? 1 : hash;
  }

  Slot& Find(std::uint64_t fingerprint) {
    const std::size_t mask = m_size - 1;
    std::size_t at = static_cast<std::size_t>(fingerprint) & mask;
    while (m_slots[at].fingerprint != 0 && m_slots[at].fingerprint != fingerprint) {
      at = (at + 1) & mask;
    }
    return m_slots[at];
  }

  // Four times larger each time: fewer slots moved than in doubling, where a walk is mostly
  // waiting on memory.
  void Grow() {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 4096 : old.size() * 4, Slot{});
    m_size = m_slots.size();
    for (const Slot& slot : old) {
      if (slot.fingerprint != 0) Find(slot.fingerprint) = slot;
    }
  }

  std::vector<Slot> m_slots;
  std::size_t m_size = 0;
  std::size_t m_used = 0;
};

// A folder of a walk: how its path is written, how it is told, and its subfolders still to walk.
struct Level {
  struct Subfolder {
    std::string name;
    std::string shortName;
  };
  std::unique_ptr<platform::Folder> folder;  ///< let go once no subfolder is left to open
  platform::FolderId id;
  std::vector<Subfolder> subfolders;
  std::size_t next = 0;
  std::string written;          ///< its path as drawing blocks write it
  std::string relative;         ///< below the top folder, as the system names it; "" for the top
  std::string relativeWritten;  ///< the same as written
  std::uint32_t record = 0;     ///< in FolderNames
  bool accepted = true;         ///< whether I-Deas takes `written`
  /// Its own name told, once it is in a path written: written in its short form, or not taken.
  bool tellShortForm = false;
  bool tellRejected = false;
  bool counted = false;  ///< its drawings counted among the folders'
};

std::string JoinRelative(const std::string& relative, const std::string& name) {
  return relative.empty() ? name : relative + platform::kPathSeparator + name;
}

}  // namespace

// The short form of a path part I-Deas does not take, where the system has one that it takes and
// the file can carry; empty otherwise.
std::string UsableShortForm(const std::string& shortForm) {
  return !shortForm.empty() && IdeasAccepts(shortForm) && !FindUnsafeByte(shortForm) ? shortForm
                                                                                     : "";
}

std::string JoinForDisplay(const std::string& directory, const char* name) {
  std::string path = directory;
  if (path.empty() || path.back() != platform::kPathSeparator) path += platform::kPathSeparator;
  return path + name;
}

// The folder part of an absolute path: up to its last separator, which stays where it is the
// root's.
std::string FolderOf(const std::string& path) {
  const std::size_t last = path.rfind(platform::kPathSeparator);
  if (last == std::string::npos) return path;
  const bool root = last == 0 || (last == 2 && path[1] == ':');
  return path.substr(0, root ? last + 1 : last);
}

// Whether the program file under `path` would be listed as a drawing, or take a drawing's place:
// its name matches the drawings' pattern, also once the trailing dots and spaces that Windows, FAT
// and SMB servers drop are dropped ("1.asc." is stored as "1.asc" there).
bool IsDrawingName(const std::string& path) {
  std::string_view name(path);
  if (const std::size_t last = name.rfind(platform::kPathSeparator); last != name.npos) {
    name.remove_prefix(last + 1);
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return platform::MatchesWildcard(kSearchPattern, name);
}

std::string ShownName(const LeftOutName& leftOut) {
  return leftOut.notInCodePage ? leftOut.name : platform::ShownText(leftOut.name);
}

Report WriteProgramFile() { return WriteProgramFile(platform::SystemFileSystem()); }

Report WriteProgramFile(platform::FileSystem& fileSystem, const Options& options) {
  Report report;
  report.tree = options.recursive;
  if (!fileSystem.ReadCurrentDirectory(report.directory, report.error)) {
    return Fail(report, Step::kReadDirectory);
  }
  const bool elsewhere = !options.outputPath.empty();
  const char* const output = elsewhere ? options.outputPath.c_str() : kOutputFileName;
  report.path = elsewhere ? options.outputPath : JoinForDisplay(report.directory, kOutputFileName);
  report.outputFolder = elsewhere ? FolderOf(options.outputPath) : report.directory;
  // Never a drawing, nor what is not a file: the file's own name is refused before anything is
  // written, and so it never stands among the drawings it lists, wherever it goes in the tree
  // (its temporary file's name ends in ".tmp").
  if (elsewhere && IsDrawingName(options.outputPath)) return Fail(report, Step::kOutputIsDrawing);
  report.target = fileSystem.KindOfTarget(output);
  if (report.target.kind != platform::EntryKind::kFileOrNothing) {
    return Fail(report, Step::kOutputNotAFile);
  }
  if (const auto byte = FindUnsafeByte(report.directory)) {
    report.unsafeByte = *byte;
    return Fail(report, Step::kUnsafeDirectory);
  }

  std::vector<Level> levels(1);
  levels[0].written = report.directory;
  if (!options.longNames && !IdeasAccepts(report.directory)) {
    report.directoryShortForm = UsableShortForm(fileSystem.ShortCurrentDirectory());
    if (!report.directoryShortForm.empty()) levels[0].written = report.directoryShortForm;
  }
  levels[0].accepted = IdeasAccepts(levels[0].written);
  const bool topAccepted = levels[0].accepted;

  if (!fileSystem.MayReplace(output, report.error)) {
    return Fail(report, report.error.heldOpen ? Step::kFileInUse : Step::kOldFileProtected);
  }
  const auto file = fileSystem.CreateReplacement(output, report.error);
  if (!file) return Fail(report, Step::kCreateFile);
  if (!file->TakeOldPermissions(report.error)) return Fail(report, Step::kKeepPermissions);
  // One folder is a tree of one folder; it is searched as it always was, for its drawings only.
  std::unique_ptr<platform::DirectorySearch> search;
  if (options.recursive) {
    levels[0].folder = fileSystem.OpenCurrentDirectory(report.error);
    if (levels[0].folder) {
      levels[0].id = levels[0].folder->Id();
      search = levels[0].folder->FindEntries(kSearchPattern, true, report.error);
    }
  } else {
    search = fileSystem.FindEntries(kSearchPattern, report.error);
  }
  if (!search) return Fail(report, Step::kListDirectory);

  FolderNames folderNames(report.directory);
  NamesSeen namesSeen;
  std::string buffer;
  buffer.reserve(kFlushSize + 1024);
  std::string name;
  std::size_t sinceTold = 0;
  const auto tellProgress = [&]() {
    sinceTold = 0;
    // The folder being listed counts among the folders walked: one large folder is "1 folder".
    return !options.progress ||
           options.progress({report.foldersWalked + (search ? 1 : 0), report.drawingCount});
  };

  for (;;) {
    Level& level = levels.back();
    const DrawingBlocks blocks(level.written, platform::kPathSeparator);
    platform::SystemError listing;
    while (search->Next(name, listing)) {
      if (++sinceTold == kProgressEvery && !tellProgress()) return Fail(report, Step::kCancelled);
      if (search->IsSubfolder()) {
        // Every path below a name the file cannot carry would hold it: such a folder is left out
        // with all it holds, told once as a folder.
        const auto byte = search->NameIsExact() ? FindUnsafeByte(name) : std::nullopt;
        if (!search->NameIsExact() || byte) {
          const std::string shown =
              byte || level.relative.empty()
                  ? JoinRelative(level.relative, name)
                  : platform::ShownText(level.relative) + platform::kPathSeparator + name;
          Keep(report.leftOut, report.leftOutCount,
               LeftOutName{shown, byte.value_or(0), !byte, true});
          continue;
        }
        level.subfolders.push_back({name, search->ShortName()});
        if (!search->Matches()) continue;
      }
      if (!search->NameIsExact()) {
        const std::string shown = level.relative.empty() ? name
                                                         : platform::ShownText(level.relative) +
                                                               platform::kPathSeparator + name;
        Keep(report.leftOut, report.leftOutCount, LeftOutName{shown, 0, true});
        continue;
      }
      std::string shortName;  // written instead of the name, where not empty
      // Most names are plain: one pass tells, and the checks below are for the others.
      if (!IsPlain(name)) {
        if (const auto byte = FindUnsafeByte(name)) {
          Keep(report.leftOut, report.leftOutCount,
               LeftOutName{JoinRelative(level.relative, name), *byte});
          continue;
        }
        if (!IdeasAccepts(name)) {
          if (!options.longNames) shortName = UsableShortForm(search->ShortName());
          if (!shortName.empty()) {
            Keep(report.shortNames, report.shortNamesCount,
                 Report::ShortForm{JoinRelative(level.relative, name),
                                   JoinRelative(level.relativeWritten, shortName)});
          } else {
            Keep(report.namesIdeasRejects, report.namesIdeasRejectsCount,
                 JoinRelative(level.relative, name));
          }
        }
      }
      blocks.Append(buffer, shortName.empty() ? name : shortName);
      ++report.drawingCount;
      if (!level.counted) {
        level.counted = true;
        ++report.folderCount;
        // The folders above whose names are in these paths, and were not yet told.
        for (Level& above : levels) {
          if (above.tellShortForm) {
            Keep(report.shortNames, report.shortNamesCount,
                 Report::ShortForm{above.relative, above.relativeWritten});
          }
          if (above.tellRejected) {
            Keep(report.foldersIdeasRejects, report.foldersIdeasRejectsCount, above.relative);
          }
          above.tellShortForm = above.tellRejected = false;
        }
      }
      if (options.recursive) {
        bool isNew = false;
        NamesSeen::Slot& seen = namesSeen.Meet(name, level.record, isNew);
        if (!isNew && seen.folder != level.record) {
          if (seen.sameName == 0) {
            ++report.sameNamesCount;
            if (report.sameNames.size() < Report::kMaxNamesKept) {
              report.sameNames.push_back({name, {folderNames.FullPath(seen.folder)}, 1});
              seen.sameName = static_cast<std::uint32_t>(report.sameNames.size());
            } else {
              seen.sameName = NamesSeen::kNotKept;
            }
          }
          if (seen.sameName != NamesSeen::kNotKept) {
            SameName& same = report.sameNames[seen.sameName - 1];
            if (++same.folderCount <= Report::kMaxNamesListed) {
              same.folders.push_back(folderNames.FullPath(level.record));
            }
          }
          seen.folder = level.record;
        }
      }
      if (buffer.size() >= kFlushSize) {
        if (!file->Write(buffer.data(), buffer.size(), report.error)) {
          return Fail(report, Step::kWriteFile);
        }
        buffer.clear();
      }
    }
    search.reset();
    ++report.foldersWalked;
    if (listing.code != 0) {
      // A list cut short would silently drop drawings: for the top folder that is a failure, not
      // a shorter file; below it, the folder is told.
      if (levels.size() == 1) {
        report.error = listing;
        return Fail(report, Step::kListDirectory);
      }
      Keep(report.unreadFolders, report.unreadFoldersCount,
           UnreadFolder{level.relative, listing, true});
    }
    if (!tellProgress()) return Fail(report, Step::kCancelled);

    // The next folder to list: the first subfolder still to walk, of the deepest folder that has
    // one. A folder with none left is let go of, and so only the folders on the way down to the
    // one listed are held open, however deep the tree.
    while (!levels.empty() && !search) {
      Level& parent = levels.back();
      if (parent.next == parent.subfolders.size()) {
        levels.pop_back();
        continue;
      }
      Level::Subfolder sub = std::move(parent.subfolders[parent.next++]);
      const std::string relative = JoinRelative(parent.relative, sub.name);
      platform::SystemError entering;
      std::unique_ptr<platform::Folder> folder = parent.folder->OpenSubfolder(sub.name, entering);
      if (parent.next == parent.subfolders.size()) {
        parent.folder.reset();
        parent.subfolders.clear();
        parent.subfolders.shrink_to_fit();
        parent.next = 0;
      }
      if (!folder) {
        Keep(report.unreadFolders, report.unreadFoldersCount, UnreadFolder{relative, entering});
        continue;
      }
      const platform::FolderId id = folder->Id();
      bool metTwice = false;
      for (const Level& above : levels) metTwice = metTwice || above.id == id;
      if (metTwice) {
        Keep(report.foldersMetTwice, report.foldersMetTwiceCount, relative);
        continue;
      }
      search = folder->FindEntries(kSearchPattern, true, entering);
      if (!search) {
        Keep(report.unreadFolders, report.unreadFoldersCount, UnreadFolder{relative, entering});
        continue;
      }
      Level child;
      child.folder = std::move(folder);
      child.id = id;
      child.relative = relative;
      std::string part = sub.name;
      if (!IdeasAccepts(sub.name) && parent.accepted) {
        const std::string shortName = options.longNames ? "" : UsableShortForm(sub.shortName);
        if (!shortName.empty()) {
          part = shortName;
          child.tellShortForm = true;
        } else {
          child.tellRejected = true;
        }
      }
      child.written = parent.written;
      if (child.written.back() != platform::kPathSeparator) {
        child.written += platform::kPathSeparator;
      }
      child.written += part;
      child.relativeWritten = JoinRelative(parent.relativeWritten, part);
      child.accepted = parent.accepted && IdeasAccepts(part);
      child.record = folderNames.Add(parent.record, sub.name);
      levels.push_back(std::move(child));
    }
    if (!search) break;
  }

  if (report.drawingCount == 0) buffer.append(kNoDrawingsNotice);
  buffer.append(kTrailer);
  if (!file->Write(buffer.data(), buffer.size(), report.error) || !file->Close(report.error)) {
    return Fail(report, Step::kWriteFile);
  }
  if (!file->TakeOldAttributes(report.error)) return Fail(report, Step::kKeepAttributes);
  const bool committed = file->Commit(report.error);
  if (const platform::OldFileAside aside = file->LeftAside(); !aside.name.empty()) {
    // Named as the file was: by its absolute path, or in the working directory.
    report.oldFileAside =
        elsewhere ? aside.name : JoinForDisplay(report.directory, aside.name.c_str());
    report.asideError = aside.error;
    if (!committed) return Fail(report, Step::kRestoreOldFile);
  }
  if (!committed) {
    return Fail(report, report.error.heldOpen ? Step::kFileInUse : Step::kReplaceFile);
  }
  report.directoryIdeasRejects = report.drawingCount > 0 && !topAccepted;
  if (report.drawingCount == 0) report.directoryShortForm.clear();  // no path was written
  return report;
}

}  // namespace programfile
