// What becomes of each name a walk lists: written, in its short form, or left out, and what of it
// the user is told.
#pragma once

#include <string>

#include "platform/FileSystem.h"
#include "programfile/Format.h"
#include "programfile/Walk.h"
#include "programfile/WriteProgramFile.h"

namespace programfile {

/// How the working directory `report.directory` is written: in its short form where I-Deas does
/// not take it as it is and the system has one that I-Deas takes, kept in
/// Report::directoryShortForm.
FolderPath TopFolderPath(platform::FileSystem& fileSystem, const Options& options, Report& report);

/// How the subfolder `name` of `parent` is written and told; `shortName`, the system's short form
/// of it, is written in place of a name I-Deas does not take, where I-Deas takes it. Its record is
/// left for the walk to give.
FolderPath SubfolderPath(const FolderPath& parent, const std::string& name,
                         const std::string& shortName, bool longNames);

/// Sorts `name`, the entry `walk` gave last: the name its drawing block writes (`name`, or
/// `shortName` set to its short form), or null where it is no drawing written. What is left out
/// (a subfolder the walk does not keep, with all it holds), written in a short form, or written
/// though I-Deas does not take it, is told in `findings`.
inline const std::string* SortEntry(const std::string& name, const Walk& walk, bool longNames,
                                    Findings& findings, std::string& shortName);
/// SortEntry for all but a drawing whose name is plain (IsPlain).
const std::string* SortOtherEntry(const std::string& name, const Walk& walk, bool longNames,
                                  Findings& findings, std::string& shortName);

inline const std::string* SortEntry(const std::string& name, const Walk& walk, bool longNames,
                                    Findings& findings, std::string& shortName) {
  // Most entries are drawings whose names are plain: one pass tells, and the rest is for the
  // others. Kept here, so that it costs no call.
  const platform::DirectorySearch& entry = walk.Entry();
  if (!entry.IsSubfolder() && entry.NameIsExact() && IsPlain(name)) return &name;
  return SortOtherEntry(name, walk, longNames, findings, shortName);
}

/// Counts the folder listed last among those with drawings, when the first of its drawings is
/// written (not yet FolderPath::counted); and tells the folders on the way to it whose names, now
/// in a path written, are in their short form or not taken by I-Deas, each once.
void CountFolder(Walk& walk, Findings& findings);

}  // namespace programfile
