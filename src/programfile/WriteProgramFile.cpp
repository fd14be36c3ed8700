#include "programfile/WriteProgramFile.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/Wildcard.h"
#include "programfile/Format.h"
#include "programfile/NamesSeen.h"

namespace programfile {
namespace {

// Bytes gathered before they go to the file: large enough that the system calls do not show in
// the time, small enough that memory stays flat however many drawings there are.
constexpr std::size_t kFlushSize = std::size_t{64} * 1024;

Report& Fail(Report& report, Step step) {
  report.failedStep = step;
  static_cast<Findings&>(report) = Findings{};  // nothing found is told of a file not written
  return report;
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
      path = platform::JoinPath(
          path, std::string_view(m_names).substr(m_records[*at].offset, m_records[*at].length));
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

// The folders a walk has listed, by their identity, so that one reached again by any path (a
// bind mount beside its original, a share mounted twice) is walked once. The whole identity is
// kept, not a fingerprint: two folders taken for one would lose one's drawings. Each volume's
// file numbers are a table of their own, 8 bytes a slot, filled up to seven in eight before it
// doubles: 9 to 18 bytes a folder. A walk mostly stays on one volume.
class FoldersWalked {
 public:
  // Keeps `id` and returns true, or false where it was kept before.
  bool Add(const platform::FolderId& id) {
    Volume* volume = nullptr;
    for (Volume& known : m_volumes) {
      if (known.volume == id.volume) volume = &known;
    }
    if (volume == nullptr) volume = &m_volumes.emplace_back(Volume{id.volume, {}, 0, false});
    if (id.file == 0) {  // 0 marks an empty slot
      const bool isNew = !volume->hasZero;
      volume->hasZero = true;
      return isNew;
    }
    if ((volume->used + 1) * 8 > volume->slots.size() * 7) Grow(*volume);
    std::uint64_t& slot = Find(*volume, id.file);
    if (slot != 0) return false;
    slot = id.file;
    ++volume->used;
    return true;
  }

 private:
  struct Volume {
    unsigned long long volume;
    std::vector<std::uint64_t> slots;
    std::size_t used;
    bool hasZero;
  };

  static std::uint64_t& Find(Volume& volume, std::uint64_t file) {
    std::uint64_t hash = file;  // inode numbers come in runs: mixed, so that runs do not cluster
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    const std::size_t mask = volume.slots.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    while (volume.slots[at] != 0 && volume.slots[at] != file) at = (at + 1) & mask;
    return volume.slots[at];
  }

  static void Grow(Volume& volume) {
    std::vector<std::uint64_t> old = std::move(volume.slots);
    volume.slots.assign(old.empty() ? 64 : old.size() * 2, 0);
    for (const std::uint64_t file : old) {
      if (file != 0) Find(volume, file) = file;
    }
  }

  std::vector<Volume> m_volumes;
};

// A folder of a walk: how its path is written, how it is told, and its subfolders still to walk.
struct Level {
  struct Subfolder {
    std::string name;
    std::string shortName;
  };
  std::unique_ptr<platform::Folder> folder;  ///< let go once no subfolder is left to open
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

// The names of the working directory that differ only in letter case, from the fingerprints of
// its drawings' names, told in `report`. Sorted, they show which stand more than once; the names
// themselves come from a second listing, only where some do. False where `progress` stopped it.
bool TellSameNames(platform::FileSystem& fileSystem, std::vector<std::uint64_t>& fingerprints,
                   Report& report, const std::function<bool()>& goOn) {
  std::sort(fingerprints.begin(), fingerprints.end());
  std::vector<std::pair<std::uint64_t, std::size_t>> shared;  // fingerprint, how many
  for (std::size_t at = 0; at < fingerprints.size();) {
    std::size_t end = at + 1;
    while (end < fingerprints.size() && fingerprints[end] == fingerprints[at]) ++end;
    if (end - at > 1) shared.emplace_back(fingerprints[at], end - at);
    at = end;
  }
  std::vector<std::uint64_t>().swap(fingerprints);
  if (shared.empty()) return true;
  report.sameNames.count = shared.size();
  // In the order the listing gives their first names.
  std::vector<std::size_t> kept(shared.size(), SIZE_MAX);
  platform::SystemError error;
  const auto names = fileSystem.FindEntries(kSearchPattern, error);
  std::string name;
  std::size_t sinceTold = 0;
  while (names && names->Next(name, error)) {
    if (++sinceTold == kProgressEvery && !goOn()) return false;
    if (!names->NameIsExact() || FindUnsafeByte(name)) continue;
    const std::uint64_t key = NamesSeen::Fingerprint(name);
    const auto at =
        std::lower_bound(shared.begin(), shared.end(), std::make_pair(key, std::size_t{0}));
    if (at == shared.end() || at->first != key) continue;
    std::size_t& index = kept[static_cast<std::size_t>(at - shared.begin())];
    if (index == SIZE_MAX) {
      if (report.sameNames.size() == kMaxNamesKept) continue;
      SameName same{name, {}, {}};
      same.folders.Add(report.directory);
      same.names.count = at->second;
      report.sameNames.items.push_back(std::move(same));
      index = report.sameNames.size() - 1;
    }
    SameName& same = report.sameNames[index];
    if (same.names.size() < kMaxNamesListed) same.names.items.push_back(name);
  }
  return true;
}

// The short form of a path part I-Deas does not take, where the system has one that it takes and
// the file can carry; empty otherwise.
std::string UsableShortForm(const std::string& shortForm) {
  return !shortForm.empty() && IdeasAccepts(shortForm) && !FindUnsafeByte(shortForm) ? shortForm
                                                                                     : "";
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

}  // namespace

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
  report.path =
      elsewhere ? options.outputPath : platform::JoinPath(report.directory, kOutputFileName);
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
    // Where the folder would not take a new file either, that is what the user has to know: no
    // right to the old file would help, a place elsewhere would.
    const auto folderRefuses = [](const platform::SystemError& error) {
      return platform::IsNoRightToWrite(error) || platform::IsReadOnlyMedium(error);
    };
    platform::SystemError creating;
    if (folderRefuses(report.error) && !fileSystem.CreateReplacement(output, creating) &&
        folderRefuses(creating)) {
      report.error = creating;
      return Fail(report, Step::kCreateFile);
    }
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
      search = levels[0].folder->FindEntries(kSearchPattern, true, report.error);
    }
  } else {
    search = fileSystem.FindEntries(kSearchPattern, report.error);
  }
  if (!search) return Fail(report, Step::kListDirectory);

  FolderNames folderNames(report.directory);
  FoldersWalked foldersWalked;
  if (levels[0].folder) foldersWalked.Add(levels[0].folder->Id());
  NamesSeen namesSeen(true);
  // One folder's names, as fingerprints, looked at all together once it is listed: in a table
  // that each name would reach at random, a folder of a million costs more time than its listing.
  std::vector<std::uint64_t> fingerprints;
  // The warnings kept for names in more than one folder, and for names twice in the folder being
  // listed, by fingerprint: few, and looked up only when a name is met again.
  std::vector<std::pair<std::uint64_t, std::size_t>> acrossKept;
  std::vector<std::pair<std::uint64_t, std::size_t>> hereKept;
  const auto meetName = [&](const std::string& drawing, std::uint32_t folder) {
    bool isNew = false;
    const std::size_t slot = namesSeen.Meet(drawing, folder, isNew);
    if (isNew) return;
    std::uint64_t& flags = namesSeen.Flags(slot);
    const std::uint64_t key = flags & NamesSeen::kKey;
    if (namesSeen.Folder(slot) == folder) {
      // A folder's names all come in its own listing: met in it last, met twice in it, in
      // another letter case.
      if ((flags & NamesSeen::kToldHere) == 0) {
        flags |= NamesSeen::kToldHere;
        SameName same{drawing, {}, {}};
        same.folders.Add(folderNames.FullPath(folder));
        same.names.count = 1;  // the first of them, met before it was known to be one
        if (report.sameNames.Add(std::move(same))) {
          hereKept.emplace_back(key, report.sameNames.size() - 1);
        }
      }
      for (const auto& [kept, index] : hereKept) {
        if (kept != key) continue;
        SameName& same = report.sameNames[index];
        if (++same.names.count <= kMaxNamesListed) same.names.items.push_back(drawing);
      }
      return;
    }
    flags &= ~NamesSeen::kToldHere;
    if ((flags & NamesSeen::kToldAcross) == 0) {
      flags |= NamesSeen::kToldAcross;
      SameName same{drawing, {}, {}};
      same.folders.Add(folderNames.FullPath(namesSeen.Folder(slot)));
      if (report.sameNames.Add(std::move(same))) {
        acrossKept.emplace_back(key, report.sameNames.size() - 1);
      }
    }
    for (const auto& [kept, index] : acrossKept) {
      if (kept != key) continue;
      SameName& same = report.sameNames[index];
      same.folders.Add(folderNames.FullPath(folder));
    }
    namesSeen.SetFolder(slot, folder);
  };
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
          report.leftOut.Add(LeftOutName{shown, byte.value_or(0), !byte, true});
          continue;
        }
        level.subfolders.push_back({name, search->ShortName()});
        if (!search->Matches()) continue;
      }
      if (!search->NameIsExact()) {
        const std::string shown = level.relative.empty() ? name
                                                         : platform::ShownText(level.relative) +
                                                               platform::kPathSeparator + name;
        report.leftOut.Add(LeftOutName{shown, 0, true});
        continue;
      }
      std::string shortName;  // written instead of the name, where not empty
      // Most names are plain: one pass tells, and the checks below are for the others.
      if (!IsPlain(name)) {
        if (const auto byte = FindUnsafeByte(name)) {
          report.leftOut.Add(LeftOutName{JoinRelative(level.relative, name), *byte});
          continue;
        }
        if (!IdeasAccepts(name)) {
          if (!options.longNames) shortName = UsableShortForm(search->ShortName());
          if (!shortName.empty()) {
            report.shortNames.Add(
                Report::ShortForm{JoinRelative(level.relative, name),
                                  JoinRelative(level.relativeWritten, shortName)});
          } else {
            report.namesIdeasRejects.Add(JoinRelative(level.relative, name));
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
            report.shortNames.Add(Report::ShortForm{above.relative, above.relativeWritten});
          }
          if (above.tellRejected) {
            report.foldersIdeasRejects.Add(above.relative);
          }
          above.tellShortForm = above.tellRejected = false;
        }
      }
      if (options.recursive) {
        meetName(name, level.record);
      } else {
        fingerprints.push_back(NamesSeen::Fingerprint(name));
      }
      if (buffer.size() >= kFlushSize) {
        if (!file->Write(buffer.data(), buffer.size(), report.error)) {
          return Fail(report, Step::kWriteFile);
        }
        buffer.clear();
      }
    }
    search.reset();
    if (!options.recursive && listing.code == 0 &&
        !TellSameNames(fileSystem, fingerprints, report, tellProgress)) {
      return Fail(report, Step::kCancelled);
    }
    if (!hereKept.empty() && listing.code == 0) {
      // The first of each name met twice here was met before it was known to be: the names as
      // they stand come from a second listing, of this folder only, and only where it lists them
      // all again.
      platform::SystemError again;
      auto names = options.recursive ? level.folder->FindEntries(kSearchPattern, false, again)
                                     : fileSystem.FindEntries(kSearchPattern, again);
      std::vector<std::vector<std::string>> found(hereKept.size());
      std::vector<std::size_t> counts(hereKept.size());
      while (names && names->Next(name, again)) {
        if (++sinceTold == kProgressEvery && !tellProgress()) return Fail(report, Step::kCancelled);
        if (!names->NameIsExact() || FindUnsafeByte(name)) continue;
        const std::uint64_t key = NamesSeen::Fingerprint(name);
        for (std::size_t i = 0; i < hereKept.size(); ++i) {
          if (hereKept[i].first != key) continue;
          if (++counts[i] <= kMaxNamesListed) found[i].push_back(name);
        }
      }
      for (std::size_t i = 0; names && again.code == 0 && i < hereKept.size(); ++i) {
        SameName& same = report.sameNames[hereKept[i].second];
        if (counts[i] == same.names.count) same.names.items = std::move(found[i]);
      }
      hereKept.clear();
    }
    ++report.foldersWalked;
    if (listing.code != 0) {
      // A list cut short would silently drop drawings: for the top folder that is a failure, not
      // a shorter file; below it, the folder is told.
      if (levels.size() == 1) {
        report.error = listing;
        return Fail(report, Step::kListDirectory);
      }
      report.unreadFolders.Add(UnreadFolder{level.relative, listing, true});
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
        report.unreadFolders.Add(UnreadFolder{relative, entering});
        continue;
      }
      if (!foldersWalked.Add(folder->Id())) {
        report.foldersMetTwice.Add(relative);
        continue;
      }
      search = folder->FindEntries(kSearchPattern, true, entering);
      if (!search) {
        report.unreadFolders.Add(UnreadFolder{relative, entering});
        continue;
      }
      Level child;
      child.folder = std::move(folder);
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
      child.written = platform::JoinPath(parent.written, part);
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
        elsewhere ? aside.name : platform::JoinPath(report.directory, aside.name.c_str());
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
