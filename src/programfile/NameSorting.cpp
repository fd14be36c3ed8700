// The sorting of the names a walk lists, and the paths its folders are written under.
#include "programfile/NameSorting.h"

#include <string_view>

#include "programfile/Format.h"

namespace programfile {
namespace {

std::string JoinRelative(const std::string& relative, const std::string& name) {
  return relative.empty() ? name : relative + platform::kPathSeparator + name;
}

// The short form of a path part I-Deas does not take, where the system has one that it takes and
// the file can carry; empty otherwise.
std::string UsableShortForm(const std::string& shortForm) {
  return !shortForm.empty() && IdeasAccepts(shortForm) && !FindUnsafeByte(shortForm) ? shortForm
                                                                                     : "";
}

// A name below the top folder that the system could not give exactly, as the user is shown it.
std::string ShownBelow(const std::string& relative, const std::string& name) {
  return relative.empty() ? name : platform::ShownText(relative) + platform::kPathSeparator + name;
}

}  // namespace

FolderPath TopFolderPath(platform::FileSystem& fileSystem, const Options& options, Report& report) {
  FolderPath top;
  top.written = report.directory;
  if (!options.longNames && !IdeasAccepts(report.directory)) {
    report.directoryShortForm = UsableShortForm(fileSystem.ShortCurrentDirectory());
    if (!report.directoryShortForm.empty()) top.written = report.directoryShortForm;
  }
  top.accepted = IdeasAccepts(top.written);
  return top;
}

FolderPath SubfolderPath(const FolderPath& parent, const std::string& name,
                         const std::string& shortName, bool longNames) {
  FolderPath child;
  child.relative = JoinRelative(parent.relative, name);
  std::string part = name;
  if (!IdeasAccepts(name) && parent.accepted) {
    const std::string usable = longNames ? "" : UsableShortForm(shortName);
    if (!usable.empty()) {
      part = usable;
      child.tellShortForm = true;
    } else {
      child.tellRejected = true;
    }
  }
  child.written = platform::JoinPath(parent.written, part);
  child.relativeWritten = JoinRelative(parent.relativeWritten, part);
  child.accepted = parent.accepted && IdeasAccepts(part);
  return child;
}

const std::string* SortOtherEntry(const std::string& name, const Walk& walk, bool longNames,
                                  Findings& findings, std::string& shortName) {
  const platform::DirectorySearch& entry = walk.Entry();
  const FolderPath& here = walk.Here();
  if (entry.IsSubfolder()) {
    // Told once as a folder, for all it holds.
    if (!walk.EntryKept()) {
      const auto byte = entry.NameIsExact() ? FindUnsafeByte(name) : std::nullopt;
      const std::string shown =
          byte ? JoinRelative(here.relative, name) : ShownBelow(here.relative, name);
      findings.leftOut.Add(LeftOutName{shown, byte.value_or(0), !byte, true});
      ++findings.leftOutFolders;
      return nullptr;
    }
    if (!entry.Matches()) return nullptr;
  }
  if (!entry.NameIsExact()) {
    findings.leftOut.Add(LeftOutName{ShownBelow(here.relative, name), 0, true});
    return nullptr;
  }
  shortName.clear();  // written instead of the name, where not empty
  // A subfolder named as a drawing may be plain.
  if (!IsPlain(name)) {
    if (const auto byte = FindUnsafeByte(name)) {
      findings.leftOut.Add(LeftOutName{JoinRelative(here.relative, name), *byte});
      return nullptr;
    }
    if (!IdeasAccepts(name)) {
      if (!longNames) shortName = UsableShortForm(entry.ShortName());
      if (!shortName.empty()) {
        findings.shortNames.Add(Findings::ShortForm{JoinRelative(here.relative, name),
                                                    JoinRelative(here.relativeWritten, shortName)});
      } else {
        findings.namesIdeasRejects.Add(JoinRelative(here.relative, name));
      }
    }
  }
  return shortName.empty() ? &name : &shortName;
}

void CountFolder(Walk& walk, Findings& findings) {
  walk.Here().counted = true;
  ++findings.folderCount;
  // The folders above whose names are in these paths, and were not yet told.
  walk.ForEachOnPath(
      [&findings](FolderPath& above, std::string_view relative, std::string_view relativeWritten) {
        if (above.tellShortForm) {
          findings.shortNames.Add(
              Findings::ShortForm{std::string(relative), std::string(relativeWritten)});
        }
        if (above.tellRejected) findings.foldersIdeasRejects.Add(std::string(relative));
        above.tellShortForm = above.tellRejected = false;
      });
}

}  // namespace programfile
