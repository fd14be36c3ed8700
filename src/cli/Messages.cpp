// What vornexgen tells its user of a generation, one line each, in the user's language.

#include "cli/Messages.h"

#include <cstdio>

#include "cli/Translate.h"
#include "texts/Listing.h"
#include "texts/Printable.h"
#include "texts/Shown.h"

namespace cli {

using texts::Printable;
using texts::Shown;

namespace {

// The lines of `listing`, then "… %1 more" for the rest, if any.
void Add(std::vector<std::string>& lines, const texts::Listing& listing, const char* one,
         const char* many) {
  // The lines are appended, so callers can put several listings one after another into the same
  // vector, each followed by its own line for the rest.
  lines.insert(lines.end(), listing.lines.begin(), listing.lines.end());
  if (listing.more == 0) return;
  // The count is used twice: as a number, to choose the plural form of the user's language, and as
  // text, to fill %1. A listing with `more` at 3 thus ends in a line made from `many` with "3" in
  // it.
  lines.push_back(Fill(TrPlural(one, many, listing.more), {std::to_string(listing.more)}));
}

// "a, b and 3 more": the first of `list`, in a line.
std::string Inline(const programfile::CappedList<std::string, programfile::kMaxNamesListed>& list) {
  // ListFirst gets no limit here, so its default decides how many items are shown, and `more`
  // counts those beyond them.
  const texts::Listing listing = texts::ListFirst(list, Shown);
  std::string text;
  for (const auto& item : listing.lines) {
    if (!text.empty()) text += ", ";
    text += item;
  }
  // The phrase brings its own leading space, so "a, b" with 3 left over becomes "a, b and 3 more".
  // Both English forms are alike, but other languages may need two, hence TrPlural.
  if (listing.more > 0) {
    text += Fill(TrPlural(" and %1 more", " and %1 more", listing.more),
                 {std::to_string(listing.more)});
  }
  return text;
}

// The folders a tree's walk left out, unread or for their names, in a phrase; empty where none
// was.
std::string MissingFolders(const programfile::Report& report) {
  // SuccessLine puts this phrase into a longer sentence, so it has neither a capital at its start
  // nor a full stop. The two counts are kept apart because their causes differ: a folder that
  // could not be read, and one whose name the program file cannot carry.
  std::string missing;
  if (const std::size_t unread = report.unreadFolders.count; unread > 0) {
    missing = Fill(TrPlural("%1 folder could not be read", "%1 folders could not be read", unread),
                   {std::to_string(unread)});
  }
  if (const std::size_t named = report.leftOutFolders; named > 0) {
    const std::string phrase = Fill(TrPlural("%1 folder was left out for its name",
                                             "%1 folders were left out for their names", named),
                                    {std::to_string(named)});
    // With both kinds present the result reads "2 folders could not be read; 1 folder was left out
    // for its name". The joining is itself translated, so a language can use its own punctuation.
    missing = missing.empty() ? phrase : Fill(Tr("%1; %2"), {missing, phrase});
  }
  return missing;
}

// What was left out, names and folders each counted as such: "2 matching names, 1 folder and all
// it holds".
std::string LeftOutCount(const programfile::Report& report) {
  const std::size_t folders = report.leftOutFolders;
  // leftOut counts folders and names together and leftOutFolders just the folders among them, so a
  // count of 3 with 1 folder leaves 2 names. The numbers are unsigned: were leftOutFolders ever
  // larger than the count, the difference would wrap to a huge value.
  const std::size_t names = report.leftOut.count - folders;
  std::string namesLeft =
      Fill(TrPlural("%1 matching name", "%1 matching names", names), {std::to_string(names)});
  std::string foldersLeft =
      Fill(TrPlural("%1 folder and all it holds", "%1 folders and all they hold", folders),
           {std::to_string(folders)});
  // A kind with a count of zero is not mentioned. If both were zero the text would be "0 matching
  // names"; FailureLine calls this where every drawing found was left out.
  if (folders == 0) return namesLeft;
  if (names == 0) return foldersLeft;
  return Fill(Tr("%1, %2"), {namesLeft, foldersLeft});
}

}  // namespace

// The caller must pass a byte already found unsafe: anything but a double quote is called a
// control character here, without a check. Byte 0x0A gives "a control character (0x0A)". The
// unsigned type keeps the code to two hex digits, which fit the buffer with room for the
// terminator.
std::string DescribeUnsafeByte(unsigned char byte) {
  if (byte == '"') return Tr("a double quote");
  char code[8];
  std::snprintf(code, sizeof code, "%02X", byte);
  return Fill(Tr("a control character (0x%1)"), {code});
}

// Returns a noun phrase with its article, ready to stand after "it is" or "a link to" in
// FailureLine. A regular file or nothing at all gives an empty string, which would leave a gap in
// such a sentence, so callers ask only about the other kinds. There is no default label, so a
// compiler can warn when a new kind has no case.
std::string DescribeEntryKind(platform::EntryKind kind) {
  using platform::EntryKind;
  switch (kind) {
    case EntryKind::kFileOrNothing:
      break;
    case EntryKind::kCharacterDevice:
      return Tr("a character special file");
    case EntryKind::kBlockDevice:
      return Tr("a block special file");
    case EntryKind::kFifo:
      return Tr("a fifo");
    case EntryKind::kSocket:
      return Tr("a socket");
    case EntryKind::kDevice:
      return Tr("a device");
    case EntryKind::kPipe:
      return Tr("a named pipe");
    case EntryKind::kStream:
      return Tr("an alternate data stream of a file");
  }
  return {};
}

// The cases run from the most particular to the plainest, and each relies on those before it
// having returned. `target` goes into the text as it is, so the caller passes it in the form to be
// shown.
std::string SuccessLine(const programfile::Report& report, const std::string& target) {
  const std::size_t count = report.drawingCount;
  // What is missing is said first, before any list: a folder left out may hold most of them.
  const std::string missing = MissingFolders(report);
  // This has to precede the next test, which would also match and would say that there are no
  // drawings in the tree, although some folders were not looked into.
  if (count == 0 && report.tree && !missing.empty()) {
    return Fill(Tr("Wrote %1 with no drawings: none found in the folders that could be read; %2."),
                {target, missing});
  }
  if (count == 0 && report.tree) {
    return Fill(Tr("Wrote %1 with no drawings (no .asc files found in the folder or below it)."),
                {target});
  }
  if (count == 0) return Fill(Tr("Wrote %1 with no drawings (no .asc files found)."), {target});
  if (report.tree) {
    // A sentence can follow the plural of one number only. The folder count is therefore made into
    // a phrase of its own first, and the sentence takes its form from the drawing count: "5
    // drawings from 1 folder".
    const std::string folders = Fill(TrPlural("%1 folder", "%1 folders", report.folderCount),
                                     {std::to_string(report.folderCount)});
    // Here the phrase is appended after a semicolon, as in "Wrote vornex.prg with 5 drawings from
    // 2 folders; 1 folder could not be read."
    if (!missing.empty()) {
      return Fill(TrPlural("Wrote %1 with %2 drawing from %3; %4.",
                           "Wrote %1 with %2 drawings from %3; %4.", count),
                  {target, std::to_string(count), folders, missing});
    }
    return Fill(
        TrPlural("Wrote %1 with %2 drawing from %3.", "Wrote %1 with %2 drawings from %3.", count),
        {target, std::to_string(count), folders});
  }
  return Fill(TrPlural("Wrote %1 with %2 drawing.", "Wrote %1 with %2 drawings.", count),
              {target, std::to_string(count)});
}

// The report keeps a limited number of names but counts them all. The kept ones get a line each
// with the reason; those beyond are given as at most two counts, one for names and one for
// folders, since a folder takes all it holds with it.
std::vector<std::string> LeftOutLines(const programfile::Report& report) {
  std::vector<std::string> lines;
  // Every name the report kept: each is a drawing missing from the file.
  const texts::Listing listing = texts::ListFirst(
      report.leftOut,
      [](const programfile::LeftOutName& leftOut) {
        // A name the code page cannot express has no single offending byte, so unsafeByte is read
        // only in the other case.
        const std::string why = leftOut.notInCodePage
                                    ? Tr("a character the system's code page has no form for")
                                    : DescribeUnsafeByte(leftOut.unsafeByte);
        // Both sentences take the same two arguments, the name and the reason, so one Fill serves
        // either.
        return Fill(leftOut.folder ? Tr("left out the folder '%1' and all it holds: its name "
                                        "holds %2, which the program file cannot carry")
                                   : Tr("left out '%1': its name holds %2, which the program "
                                        "file cannot carry"),
                    {Printable(programfile::ShownName(leftOut)), why});
      },
      programfile::kMaxNamesKept);
  // The limit of kMaxNamesKept given above means the kept names are all listed. The arithmetic
  // below depends on it: it takes the folders found among the kept names as the ones already
  // listed.
  lines.insert(lines.end(), listing.lines.begin(), listing.lines.end());
  // The rest, folders apart from names.
  std::size_t foldersListed = 0;
  // The loop sees just the kept entries, while leftOutFolders counts all folders left out. With 7
  // folders in all and 4 of them kept, 3 remain to be told; if `more` is 5, the other 2 are names.
  for (const auto& leftOut : report.leftOut) foldersListed += leftOut.folder ? 1 : 0;
  const std::size_t folders = report.leftOutFolders - foldersListed;
  const std::size_t names = listing.more - folders;
  if (names > 0) {
    lines.push_back(
        Fill(TrPlural("left out %1 more name that the program file cannot carry",
                      "left out %1 more names that the program file cannot carry", names),
             {std::to_string(names)}));
  }
  if (folders > 0) {
    lines.push_back(Fill(TrPlural("left out %1 more folder whose name the program file cannot "
                                  "carry, with all it holds",
                                  "left out %1 more folders whose names the program file cannot "
                                  "carry, with all they hold",
                                  folders),
                         {std::to_string(folders)}));
  }
  return lines;
}

// failedStep chooses the sentence and the report's other fields fill it, each step reading the
// fields that belong to it. A report without a failure gives an empty string. `target` goes in as
// it stands, whereas paths taken from the report pass through Shown here.
std::string FailureLine(const programfile::Report& report, const std::string& target) {
  using programfile::Step;
  const std::string& reason = report.error.reason;
  const std::string directory = Shown(report.directory);
  switch (report.failedStep) {
    case Step::kNone:
      break;
    case Step::kReadDirectory:
      return Fill(Tr("cannot read the working directory: %1; nothing was changed"), {reason});
    case Step::kUnsafeDirectory:
      // No system call failed here, so there is no reason to quote: the byte found in the path is
      // the explanation.
      return Fill(
          Tr("cannot write %1: the directory's path holds %2, which the program file cannot carry"),
          {target, DescribeUnsafeByte(report.unsafeByte)});
    case Step::kCreateFile:
      // Names the folder rather than the target, since what was refused is a new file in that
      // folder. ElsewhereLine can add advice to this step.
      return Fill(Tr("cannot create a new file in the directory %1: %2; nothing was changed"),
                  {Shown(report.outputFolder), reason});
    case Step::kKeepPermissions:
      return Fill(Tr("cannot keep the permissions of %1 for its new version: %2; nothing was "
                     "changed"),
                  {target, reason});
    case Step::kKeepAttributes:
      return Fill(Tr("cannot give the new version of %1 the old one's attributes (hidden, "
                     "system): %2; nothing was changed"),
                  {target, reason});
    case Step::kFileInUse:
      return Fill(Tr("cannot replace %1: it is open in another program; close it there (I-Deas, "
                     "an editor) and try again (%2); nothing was changed"),
                  {target, reason});
    // Both steps come down to the system refusing the write, so they share one sentence and the
    // reason tells them apart.
    case Step::kOldFileProtected:
    case Step::kWriteFile:
      return Fill(Tr("cannot write %1: %2; nothing was changed"), {target, reason});
    case Step::kListDirectory:
      return Fill(Tr("cannot list the directory %1: %2; nothing was changed"), {directory, reason});
    case Step::kTooFewOpenFiles:
      // Nothing the tree did: the limit is the process's, and raising it is the remedy.
#ifdef _WIN32
      return Fill(Tr("cannot walk the tree below %1: the system lets this program open too few "
                     "files at once (%2); close some other programs and run vornexgen again; "
                     "nothing was changed"),
                  {directory, reason});
#else
      return Fill(Tr("cannot walk the tree below %1: the process may open too few files at once "
                     "(%2); raise its limit (ulimit -n) and run vornexgen again; nothing was "
                     "changed"),
                  {directory, reason});
#endif
    case Step::kTreeUnreadable:
      // The folder is there: what failed is what holds it, and a shorter file would hide that.
      return Fill(Tr("cannot read the folder %1: %2; the share or disk that holds it did not "
                     "answer as it should; run vornexgen again once it does; nothing was changed"),
                  {Shown(platform::JoinPath(report.directory, report.failedFolder)), reason});
    case Step::kNothingWritable:
      // The text says "what is named below", so the lines from LeftOutLines have to be shown after
      // this one.
      return Fill(Tr("cannot write %1: every drawing found was left out (%2), as a name holds a "
                     "character that the program file cannot carry; rename what is named below "
                     "and run vornexgen again; nothing was changed"),
                  {target, LeftOutCount(report)});
    case Step::kReplaceFile:
      return Fill(Tr("cannot replace %1: %2; nothing was changed"), {target, reason});
    case Step::kCancelled:
      // A cancel has no system reason to give, so just the target is named.
      return Fill(Tr("cancelled before %1 was written; nothing was changed"), {target});
    case Step::kOutputIsDrawing:
      return Fill(Tr("cannot write %1: a name that ends in .asc is a drawing's, and the program "
                     "file would replace the drawing or be listed as one; choose another name, "
                     "such as vornex.prg; nothing was changed"),
                  {target});
    case Step::kOutputNotAFile:
      // throughLink decides whether the kind describes the target itself or what it points to: "it
      // is a fifo" against "it is a link to a fifo". Telling the user of the link explains why a
      // name that looks like a file's is refused.
      return Fill(report.target.throughLink
                      ? Tr("cannot write %1: it is a link to %2, not to a regular file, and such "
                           "a link is not replaced; nothing was changed")
                      : Tr("cannot write %1: it is %2, not a regular file, and only a regular "
                           "file is replaced; nothing was changed"),
                  {target, DescribeEntryKind(report.target.kind)});
    case Step::kRestoreOldFile:
      // Unlike the other failures of replacing, this one must not say that nothing was changed:
      // the old file now stands under another name. Two errors are told, error for the replacement
      // and asideError for the attempt to put the old file back, and %3 appears twice so that the
      // user knows where the old bytes are.
      return Fill(Tr("cannot replace %1: %2; the old file, set aside as %3 to make room, could "
                     "not be put back either (%4): its bytes are in %3, and the new file is not "
                     "in place"),
                  {target, reason, Shown(report.oldFileAside), report.asideError.reason});
  }
  return {};
}

std::string ElsewhereLine(const programfile::Report& report) {
  // The advice fits one situation, a folder that takes no new file because its medium is read-only
  // or the user has no right to write there. For any other step or error the result is empty, so a
  // caller can test it and print no line.
  if (report.failedStep != programfile::Step::kCreateFile ||
      !(platform::IsReadOnlyMedium(report.error) || platform::IsNoRightToWrite(report.error))) {
    return {};
  }
  return Tr(
      "the folder takes no new file: write the program file elsewhere with -o FILE; it "
      "names the drawings by their full paths, and I-Deas runs it from there");
}

std::string OldFileAsideLine(const programfile::Report& report) {
  // A name left in oldFileAside after a success means that the old file could not be removed.
  // After a failure the same field belongs to FailureLine, which tells of it in its own sentence,
  // so the check for success keeps the two apart.
  if (!report.Succeeded() || report.oldFileAside.empty()) return {};
  return Fill(Tr("warning: the old file, set aside as %1 to make room for the new one, could not "
                 "be removed: %2; remove it by hand"),
              {Shown(report.oldFileAside), report.asideError.reason});
}

// Folders that could not be read come first, as drawings may be missing because of them. Those met
// twice follow; they were walked once, so nothing is lost. Each list has its own limit and its own
// line for the rest.
std::vector<std::string> WalkLines(const programfile::Report& report) {
  std::vector<std::string> lines;
  Add(lines,
      texts::ListFirst(report.unreadFolders,
                       [](const programfile::UnreadFolder& folder) {
                         // inPart tells a listing that broke off midway from a folder that gave
                         // nothing. In the first case what was listed before the error still
                         // counts, so the folder is not called left out.
                         return Fill(folder.inPart ? Tr("the folder '%1' could not be listed to "
                                                        "its end: %2; what it lists after that "
                                                        "is left out")
                                                   : Tr("left out the folder '%1', which could "
                                                        "not be read: %2"),
                                     {Shown(folder.path), folder.error.reason});
                       }),
      "left out %1 more folder that could not be read",
      "left out %1 more folders that could not be read");
  // Told because the user may look for the drawings under the second path, while the file lists
  // them under the path that was walked first.
  Add(lines,
      texts::ListFirst(report.foldersMetTwice,
                       [](const std::string& folder) {
                         return Fill(Tr("the folder '%1' was reached before by another path (a "
                                        "bind mount, or a share mounted twice); it was walked "
                                        "once"),
                                     {Shown(folder)});
                       }),
      "%1 more folder was reached before by another path",
      "%1 more folders were reached before by other paths");
  return lines;
}

// Names are compared without regard to letter case, so an entry can be a clash inside one folder
// or across several. The number of folders in the entry decides which sentence tells it.
std::vector<std::string> SameNameLines(const programfile::Report& report) {
  std::vector<std::string> lines;
  const auto sameName = [](const programfile::SameName& same) {
    // With a single folder the clash is between spellings, such as A1.asc and a1.ASC, so the
    // spellings are listed and names.count is 2. Otherwise the folders are what the user needs,
    // and they are listed after the one name. front() needs that single folder to have been kept
    // in the list.
    if (same.folders.count == 1) {
      return Fill(
          Tr("warning: %1 names in the folder %2 differ only in letter case (%3); "
             "I-Deas writes their CGM files under one name, each over the other"),
          {std::to_string(same.names.count), Shown(same.folders.front()), Inline(same.names)});
    }
    return Fill(Tr("warning: the name '%1' stands in %2 folders (%3); I-Deas writes "
                   "their CGM files under one name, each over the other"),
                {Shown(same.name), std::to_string(same.folders.count), Inline(same.folders)});
  };
  // The line for the rest speaks of names standing "more than once", which holds for both kinds of
  // clash, as the entries beyond the limit are not sorted by kind.
  Add(lines, texts::ListFirst(report.sameNames, sameName),
      "warning: %1 more name stands more than once, letter case aside",
      "warning: %1 more names stand more than once, letter case aside");
  return lines;
}

std::string ProgressLine(const programfile::Progress& progress) {
  // Each count gets a phrase with its own plural form before the two are joined, giving for
  // instance "1 folder walked, 12 drawings found...".
  const std::string folders =
      Fill(TrPlural("%1 folder walked", "%1 folders walked", progress.folders),
           {std::to_string(progress.folders)});
  const std::string drawings =
      Fill(TrPlural("%1 drawing found", "%1 drawings found", progress.drawings),
           {std::to_string(progress.drawings)});
  return Fill(Tr("%1, %2..."), {folders, drawings});
}

// These lines inform and do not warn: the short form is one that I-Deas accepts. The long form is
// shown beside it so that the user can recognize the path in the program file.
std::vector<std::string> ShortFormLines(const programfile::Report& report) {
  std::vector<std::string> lines;
  // An empty directoryShortForm means that the folder's path has no short form to tell of, so no
  // line is added.
  if (!report.directoryShortForm.empty()) {
    lines.push_back(Fill(Tr("the folder's path %1 is written in its short form %2, which I-Deas "
                            "accepts"),
                         {Shown(report.directory), Shown(report.directoryShortForm)}));
  }
  Add(lines,
      texts::ListFirst(report.shortNames,
                       [](const programfile::Findings::ShortForm& name) {
                         return Fill(Tr("the name '%1' is written in its short form '%2', which "
                                        "I-Deas accepts"),
                                     {Shown(name.longForm), Shown(name.shortForm)});
                       }),
      "%1 more name is written in its short form",
      "%1 more names are written in their short forms");
  return lines;
}

// The lines go from the widest effect to the narrowest: the start folder, whose path is part of
// each drawing's full path, then folders below it, then single names. Nothing is left out of the
// file for these reasons; the warnings are about what I-Deas will refuse when it runs the file.
std::vector<std::string> WarningLines(const programfile::Report& report) {
  std::vector<std::string> lines;
  if (report.directoryIdeasRejects) {
    lines.push_back(Fill(Tr("warning: the folder's path %1 holds a space or a character beyond "
                            "printable ASCII; I-Deas does not accept it"),
                         {Shown(report.directory)}));
  }
  // One line stands for all the drawings of such a folder, whose own names may be quite
  // acceptable.
  Add(lines,
      texts::ListFirst(report.foldersIdeasRejects,
                       [](const std::string& folder) {
                         return Fill(Tr("warning: the folder '%1' holds a space or a character "
                                        "beyond printable ASCII; I-Deas does not accept its "
                                        "drawings' paths"),
                                     {Shown(folder)});
                       }),
      "warning: %1 more folder holds such characters",
      "warning: %1 more folders hold such characters");
  // Here the fault lies in the drawing's own name, so renaming that one file is enough where the
  // folders above it are accepted.
  Add(lines,
      texts::ListFirst(report.namesIdeasRejects,
                       [](const std::string& name) {
                         return Fill(Tr("warning: the name '%1' holds a space or a character "
                                        "beyond printable ASCII; I-Deas does not accept it"),
                                     {Shown(name)});
                       }),
      "warning: %1 more name holds such characters", "warning: %1 more names hold such characters");
  return lines;
}

}  // namespace cli
