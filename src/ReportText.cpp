// The dialog's message texts of a generation: its failure, what a written file has to tell with
// it, and the questions and refusals of a place chosen elsewhere.

#include "ReportText.h"

#include <cstdio>

#include "framework/afxwin.h"
#include "res/resource.h"
#include "texts/Inserts.h"
#include "texts/Listing.h"
#include "texts/Printable.h"
#include "texts/Shown.h"

namespace reporttext {

namespace {

using texts::Shown;

std::string Loaded(UINT id) {
  std::string text;
  AfxLoadString(id, text);
  return text;
}

std::string Formatted(UINT id, const std::string& first) {
  std::string text;
  AfxFormatString1(text, id, first.c_str());
  return text;
}

std::string Formatted(UINT id, const std::string& first, const std::string& second) {
  std::string text;
  AfxFormatString2(text, id, first.c_str(), second.c_str());
  return text;
}

std::string DescribeUnsafeByte(unsigned char byte) {
  if (byte == '"') return Loaded(IDS_DOUBLE_QUOTE);
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", byte);
  return Formatted(IDS_CONTROL_CHARACTER, code);
}

// What stands where the program file was to go, in words.
std::string DescribeEntryKind(platform::EntryKind kind) {
  using platform::EntryKind;
  switch (kind) {
    case EntryKind::kFileOrNothing:
      break;
    case EntryKind::kCharacterDevice:
      return Loaded(IDS_KIND_CHARACTER_DEVICE);
    case EntryKind::kBlockDevice:
      return Loaded(IDS_KIND_BLOCK_DEVICE);
    case EntryKind::kFifo:
      return Loaded(IDS_KIND_FIFO);
    case EntryKind::kSocket:
      return Loaded(IDS_KIND_SOCKET);
    case EntryKind::kDevice:
      return Loaded(IDS_KIND_DEVICE);
    case EntryKind::kPipe:
      return Loaded(IDS_KIND_PIPE);
    case EntryKind::kStream:
      return Loaded(IDS_KIND_STREAM);
  }
  return {};
}

// The lines of `listing`, one a line, then "……另有N个" for the rest.
std::string Lines(const texts::Listing& listing) {
  std::string text;
  for (const std::string& line : listing.lines) text += (text.empty() ? "" : "\n") + line;
  if (listing.more > 0) text += "\n" + Formatted(IDS_LEFT_OUT_MORE, std::to_string(listing.more));
  return text;
}

// `text`, then `block` on a line of its own.
void AddLines(std::string& text, const std::string& block) {
  if (block.empty()) return;
  text += (text.empty() ? "" : "\n") + block;
}

// Names or folders in one line, and the number of the rest.
std::string Inline(const programfile::CappedList<std::string, programfile::kMaxNamesListed>& list) {
  const texts::Listing listing = texts::ListFirst(list, Shown);
  std::string text;
  for (const std::string& item : listing.lines) text += (text.empty() ? "" : "，") + item;
  if (listing.more > 0) text += Formatted(IDS_LEFT_OUT_MORE, std::to_string(listing.more));
  return text;
}

// The names left out, each with why, one a line.
std::string LeftOutNames(const programfile::Report& report) {
  return Lines(texts::ListFirst(report.leftOut, [](const programfile::LeftOutName& leftOut) {
    const std::string why = leftOut.notInCodePage ? Loaded(IDS_NOT_IN_CODE_PAGE)
                                                  : DescribeUnsafeByte(leftOut.unsafeByte);
    return Formatted(leftOut.folder ? IDS_LEFT_OUT_FOLDER_ENTRY : IDS_LEFT_OUT_ENTRY,
                     texts::Printable(programfile::ShownName(leftOut)), why);
  }));
}

// The paths written that I-Deas does not take, one a line: the folder once, then the names.
std::string IdeasRejected(const programfile::Report& report) {
  std::string text;
  if (report.directoryIdeasRejects)
    text = Formatted(IDS_IDEAS_REJECTS_FOLDER, Shown(report.directory));
  AddLines(text, Lines(texts::ListFirst(report.foldersIdeasRejects, [](const std::string& folder) {
             // Named below the folder chosen, in quotes, as a name is told.
             return Formatted(IDS_IDEAS_REJECTS_FOLDER, "“" + Shown(folder) + "”");
           })));
  AddLines(text, Lines(texts::ListFirst(report.namesIdeasRejects, Shown)));
  return text;
}

// Names of one folder that differ only in letter case: its names, and in a tree, its folder.
std::string SameNamesHere(const programfile::SameName& same, bool withFolder) {
  const std::string names = Inline(same.names);
  return withFolder ? Formatted(IDS_SAME_NAME_ONE_FOLDER, names, Shown(same.folders[0])) : names;
}

// One part of the tree's summary: `format` with the lines of `list`, as many as a box lists and
// the number of the rest; nothing where there are none.
template <typename T, std::size_t Kept, typename Line>
std::string Section(UINT format, const programfile::CappedList<T, Kept>& list, Line line) {
  if (list.count == 0) return {};
  return "\n\n" + Formatted(format, Lines(texts::ListFirst(list, line)));
}

// A name in a tree's folders, with its folders; or names of one folder, in letter cases.
std::string TreeSameName(const programfile::SameName& same) {
  if (same.folders.count == 1) return SameNamesHere(same, true);
  return Formatted(IDS_SAME_NAME_ENTRY, Shown(same.name), Inline(same.folders));
}

std::string UnreadFolder(const programfile::UnreadFolder& folder) {
  return Formatted(folder.inPart ? IDS_UNREAD_IN_PART : IDS_UNREAD_ENTRY, Shown(folder.path),
                   folder.error.reason);
}

std::string AsideLeft(const programfile::Report& report) {
  return texts::Fill(Loaded(IDS_ASIDE_LEFT),
                     {Shown(report.path), Shown(report.oldFileAside), report.asideError.reason});
}

// What was written all the same but I-Deas will not run, and what was left out.
std::string FolderWarnings(const programfile::Report& report) {
  const std::string path = Shown(report.path);
  const std::string rejected = IdeasRejected(report);
  std::string message;
  if (!report.leftOut.empty()) {
    message = Formatted(IDS_LEFT_OUT, path, LeftOutNames(report));
    if (!rejected.empty()) message += "\n\n" + Formatted(IDS_IDEAS_REJECTS_ALSO, rejected);
  } else if (!rejected.empty()) {
    message = Formatted(IDS_IDEAS_REJECTS, path, rejected);
  }
  if (report.sameNames.count > 0) {
    const std::string names =
        Lines(texts::ListFirst(report.sameNames, [](const programfile::SameName& same) {
          return SameNamesHere(same, false);
        }));
    message += message.empty() ? Formatted(IDS_SAME_NAMES, path, names)
                               : "\n\n" + Formatted(IDS_SAME_NAMES_ALSO, names);
  }
  return message;
}

// Where every drawing found was left out: how many names and folders, and what to do; the names
// follow it.
std::string NothingWritable(const programfile::Report& report) {
  const std::size_t folders = report.leftOutFolders;
  const std::size_t names = report.leftOut.count - folders;
  std::string count;
  if (folders == 0) {
    count = Formatted(IDS_COUNT_NAMES, std::to_string(names));
  } else if (names == 0) {
    count = Formatted(IDS_COUNT_FOLDERS, std::to_string(folders));
  } else {
    count = Formatted(IDS_COUNT_NAMES_AND_FOLDERS, std::to_string(names), std::to_string(folders));
  }
  return Formatted(IDS_NOTHING_WRITABLE, count);
}

// The folders a tree's walk left out, unread or for their names, in a phrase; empty where none
// was.
std::string MissingFolders(const programfile::Report& report) {
  std::string missing;
  if (report.unreadFolders.count > 0) {
    missing = Formatted(IDS_FOLDERS_UNREAD, std::to_string(report.unreadFolders.count));
  }
  if (report.leftOutFolders > 0) {
    missing += (missing.empty() ? "" : "；") +
               Formatted(IDS_FOLDERS_LEFT_OUT, std::to_string(report.leftOutFolders));
  }
  return missing;
}

}  // namespace

std::string Failure(const programfile::Report& report) {
  using programfile::Step;
  const std::string path = Shown(report.path);
  const std::string& reason = report.error.reason;
  switch (report.failedStep) {
    case Step::kNone:
    case Step::kCancelled:  // the user's own choice, and nothing was changed
      break;
    case Step::kReadDirectory:
      return Formatted(IDS_FAILED_READ_DIRECTORY, reason);
    case Step::kUnsafeDirectory:
      return Formatted(IDS_FAILED_UNSAFE_DIRECTORY, Shown(report.directory),
                       DescribeUnsafeByte(report.unsafeByte));
    case Step::kCreateFile:
      return Formatted(IDS_FAILED_CREATE, Shown(report.outputFolder), reason);
    case Step::kKeepPermissions:
      return Formatted(IDS_FAILED_PERMISSIONS, path, reason);
    case Step::kKeepAttributes:
      return Formatted(IDS_FAILED_ATTRIBUTES, path, reason);
    case Step::kFileInUse:
      return Formatted(IDS_FILE_IN_USE, path, reason);
    case Step::kOldFileProtected:
    case Step::kWriteFile:
      return Formatted(IDS_FAILED_WRITE, path, reason);
    case Step::kListDirectory:
      return Formatted(IDS_FAILED_LIST, Shown(report.directory), reason);
    case Step::kTooFewOpenFiles:
#ifdef _WIN32
      return Formatted(IDS_TOO_FEW_OPEN_FILES_WINDOWS, Shown(report.directory), reason);
#else
      return Formatted(IDS_TOO_FEW_OPEN_FILES, Shown(report.directory), reason);
#endif
    case Step::kTreeUnreadable:
      return Formatted(IDS_TREE_UNREADABLE,
                       Shown(platform::JoinPath(report.directory, report.failedFolder)), reason);
    case Step::kNothingWritable:
      return NothingWritable(report) + "\n" + LeftOutNames(report);
    case Step::kReplaceFile:
      return Formatted(IDS_FAILED_REPLACE, path, reason);
    case Step::kOutputIsDrawing:
      return Formatted(IDS_OUTPUT_IS_DRAWING, path);
    case Step::kOutputNotAFile:
      return Formatted(
          report.target.throughLink ? IDS_OUTPUT_LINK_NOT_A_FILE : IDS_OUTPUT_NOT_A_FILE, path,
          DescribeEntryKind(report.target.kind));
    case Step::kRestoreOldFile:
      return texts::Fill(Loaded(IDS_FAILED_RESTORE),
                         {path, reason, Shown(report.oldFileAside), report.asideError.reason});
  }
  return {};
}

Told FailureBox(const programfile::Report& report) {
  Told told;
  told.text = Failure(report);
  told.summaryLength = report.failedStep == programfile::Step::kNothingWritable
                           ? NothingWritable(report).size()
                           : told.text.size();
  return told;
}

Told Tree(const programfile::Report& report) {
  const std::string path = Shown(report.path);
  Told told;
  std::string& message = told.text;
  // What is missing comes first, before any list: a folder left out may hold most of them.
  const std::string missing = MissingFolders(report);
  if (report.drawingCount == 0) {
    message = missing.empty() ? Formatted(IDS_TREE_NO_DRAWINGS, path)
                              : Formatted(IDS_TREE_NO_DRAWINGS_MISSING, path, missing);
  } else {
    const std::string drawings = std::to_string(report.drawingCount);
    const std::string folders = std::to_string(report.folderCount);
    message = missing.empty() ? texts::Fill(Loaded(IDS_TREE_WRITTEN), {path, drawings, folders})
                              : texts::Fill(Loaded(IDS_TREE_WRITTEN_MISSING),
                                            {path, drawings, folders, missing});
  }
  told.summaryLength = message.size();
  if (report.leftOut.count > 0)
    message += "\n\n" + Formatted(IDS_TREE_LEFT_OUT, LeftOutNames(report));
  message += Section(IDS_TREE_UNREAD, report.unreadFolders, UnreadFolder);
  message += Section(IDS_TREE_MET_TWICE, report.foldersMetTwice, Shown);
  if (const std::string rejected = IdeasRejected(report); !rejected.empty()) {
    message += "\n\n" + Formatted(IDS_IDEAS_REJECTS_ALSO, rejected);
  }
  message += Section(IDS_TREE_SAME_NAMES, report.sameNames, TreeSameName);
  if (!report.oldFileAside.empty()) message += "\n\n" + AsideLeft(report);
  told.warned = message.size() > told.summaryLength;
  return told;
}

Told Folder(const programfile::Report& report, bool savedElsewhere) {
  Told told;
  std::string& message = told.text;
  message = FolderWarnings(report);
  if (!report.oldFileAside.empty()) {
    if (!message.empty()) message += "\n\n";
    message += AsideLeft(report);
  }
  told.warned = !message.empty();
  if (savedElsewhere) {
    const std::string saved = Formatted(IDS_SAVED_ELSEWHERE, Shown(report.path));
    message = told.warned ? saved + "\n\n" + message : saved;
  }
  told.summaryLength = message.find('\n');
  return told;
}

std::string AnotherPlaceQuestion(const programfile::Report& report) {
  if (report.failedStep == programfile::Step::kOldFileProtected) {
    return Formatted(IDS_OLD_FILE_NOT_REPLACEABLE, Shown(report.path), report.error.reason);
  }
  return Formatted(IDS_FOLDER_NOT_WRITABLE, Shown(report.outputFolder), report.error.reason);
}

std::string ChosenPlaceFailed(const programfile::Report& report) {
  using programfile::Step;
  switch (report.failedStep) {
    case Step::kCreateFile:
      return Formatted(IDS_CHOSEN_FOLDER_REFUSED, Shown(report.path), report.error.reason);
    case Step::kOldFileProtected:
    case Step::kFileInUse:
    case Step::kKeepPermissions:
    case Step::kKeepAttributes:
    case Step::kWriteFile:
    case Step::kReplaceFile:
      return Formatted(IDS_CHOSEN_FILE_REFUSED, Shown(report.path), report.error.reason);
    default:
      return {};
  }
}

std::string ChosenPathRefused(const std::string& chosen, const std::string& reason) {
  return Formatted(IDS_CHOSEN_FILE_REFUSED, texts::Printable(chosen), reason);
}

}  // namespace reporttext
