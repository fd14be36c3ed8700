// The generation of the program file: its steps, in order, and the writing of each folder's
// drawings as the walk lists them.
#include "programfile/WriteProgramFile.h"

#include <string>
#include <utility>

#include "programfile/Format.h"
#include "programfile/NameSorting.h"
#include "programfile/Pace.h"
#include "programfile/Replacement.h"
#include "programfile/SameNames.h"
#include "programfile/Walk.h"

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

// Drawings found and none written: a file of the notice would take the place of one that may list
// them. What was left out stays in the report, for the user to rename.
Report& NothingWritable(Report& report) {
  CappedList<LeftOutName> leftOut = std::move(report.leftOut);
  const std::size_t folders = report.leftOutFolders;
  Fail(report, Step::kNothingWritable);
  report.leftOut = std::move(leftOut);
  report.leftOutFolders = folders;
  return report;
}

// What a generation writes with: the folders' drawings as the walk lists them go to the file.
struct Writer {
  const Options& options;
  Report& report;
  Walk& walk;
  Replacement& replacement;
  SameNames& sameNames;
  Pace& pace;
  std::string buffer;
  std::string name;       ///< of the entry being sorted
  std::string shortName;  ///< written in its place, where not empty
};

// Writes the drawings of the folder `writer.walk` is listing, to the end of its listing, which it
// ends; `listing` tells why that end came early. Step::kNone where nothing stopped it.
Step WriteFolder(Writer& writer, platform::SystemError& listing) {
  Report& report = writer.report;
  Walk& walk = writer.walk;
  FolderPath& here = walk.Here();
  const DrawingBlocks blocks(here.written, platform::kPathSeparator);
  std::string& name = writer.name;
  std::string& shortName = writer.shortName;
  while (walk.Next(name, listing)) {
    if (!writer.pace.Entry(true)) return Step::kCancelled;
    const std::string* written = SortEntry(name, walk, writer.options.longNames, report, shortName);
    if (written == nullptr) continue;
    blocks.Append(writer.buffer, *written);
    ++report.drawingCount;
    if (!here.counted) CountFolder(walk, report);
    writer.sameNames.Meet(name, here.record);
    if (writer.buffer.size() >= kFlushSize && !writer.replacement.Write(writer.buffer)) {
      return Step::kWriteFile;
    }
  }
  walk.EndListing();
  return Step::kNone;
}

// Writes the drawings of every folder of the walk, in its order; Step::kNone where nothing
// stopped it.
Step WriteFolders(Writer& writer) {
  Report& report = writer.report;
  do {
    platform::SystemError listing;
    if (const Step step = WriteFolder(writer, listing); step != Step::kNone) return step;
    if (listing.code == 0 && !writer.sameNames.FolderListed(writer.walk, writer.pace)) {
      return Step::kCancelled;
    }
    ++report.foldersWalked;
    if (listing.code != 0) {
      // A list cut short would silently drop drawings: for the top folder that is a failure, not
      // a shorter file, and below it where the medium failed; otherwise the folder is told.
      report.error = listing;
      if (writer.walk.AtTop()) {
        return platform::IsOutOfDescriptors(listing) ? Step::kTooFewOpenFiles
                                                     : Step::kListDirectory;
      }
      if (const Step step = Walk::StepFor(listing); step != Step::kNone) {
        report.failedFolder = writer.walk.Here().relative;
        return step;
      }
      report.error = {};
      report.unreadFolders.Add(UnreadFolder{writer.walk.Here().relative, listing, true});
    }
    if (!writer.pace.Tell(false)) return Step::kCancelled;
  } while (writer.walk.NextFolder(report));
  return writer.walk.Failure(report.error, report.failedFolder);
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
  Replacement replacement(fileSystem, options, report);
  if (const Step step = replacement.CheckOutput(); step != Step::kNone) return Fail(report, step);
  Walk walk(fileSystem, options.recursive, options.longNames, report.directory,
            TopFolderPath(fileSystem, options, report), options.listingThreads);
  const bool topAccepted = walk.Here().accepted;
  if (const Step step = replacement.Create(); step != Step::kNone) return Fail(report, step);
  if (!walk.Start(report.error)) return Fail(report, Step::kListDirectory);

  SameNames sameNames(options.recursive, walk.Names(), report);
  Pace pace(options, report);
  Writer writer{options, report, walk, replacement, sameNames, pace, {}, {}, {}};
  writer.buffer.reserve(kFlushSize + 1024);
  if (const Step step = WriteFolders(writer); step != Step::kNone) return Fail(report, step);
  if (report.drawingCount == 0 && !report.leftOut.empty()) return NothingWritable(report);

  if (report.drawingCount == 0) writer.buffer.append(kNoDrawingsNotice);
  writer.buffer.append(kTrailer);
  if (const Step step = replacement.Finish(writer.buffer); step != Step::kNone) {
    return Fail(report, step);
  }
  report.directoryIdeasRejects = report.drawingCount > 0 && !topAccepted;
  if (report.drawingCount == 0) report.directoryShortForm.clear();  // no path was written
  return report;
}

}  // namespace programfile
