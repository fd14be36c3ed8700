#include "programfile/WriteProgramFile.h"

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
  return report;
}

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

}  // namespace

std::string ShownName(const LeftOutName& leftOut) {
  return leftOut.notInCodePage ? leftOut.name : platform::ShownText(leftOut.name);
}

Report WriteProgramFile() { return WriteProgramFile(platform::SystemFileSystem()); }

Report WriteProgramFile(platform::FileSystem& fileSystem, const Options& options) {
  Report report;
  if (!fileSystem.ReadCurrentDirectory(report.directory, report.error)) {
    return Fail(report, Step::kReadDirectory);
  }
  const bool elsewhere = !options.outputPath.empty();
  const char* const output = elsewhere ? options.outputPath.c_str() : kOutputFileName;
  report.path = elsewhere ? options.outputPath : JoinForDisplay(report.directory, kOutputFileName);
  report.outputFolder = elsewhere ? FolderOf(options.outputPath) : report.directory;
  if (const auto byte = FindUnsafeByte(report.directory)) {
    report.unsafeByte = *byte;
    return Fail(report, Step::kUnsafeDirectory);
  }

  std::string directory = report.directory;  // as it is written
  if (!options.longNames && !IdeasAccepts(directory)) {
    report.directoryShortForm = UsableShortForm(fileSystem.ShortCurrentDirectory());
    if (!report.directoryShortForm.empty()) directory = report.directoryShortForm;
  }

  if (!fileSystem.MayReplace(output, report.error)) {
    return Fail(report, report.error.heldOpen ? Step::kFileInUse : Step::kOldFileProtected);
  }
  const auto file = fileSystem.CreateReplacement(output, report.error);
  if (!file) return Fail(report, Step::kCreateFile);
  if (!file->TakeOldPermissions(report.error)) return Fail(report, Step::kKeepPermissions);
  auto search = fileSystem.FindEntries(kSearchPattern, report.error);
  if (!search) return Fail(report, Step::kListDirectory);

  const DrawingBlocks blocks(directory, platform::kPathSeparator);
  std::string buffer;
  buffer.reserve(kFlushSize + 1024);
  std::string name;
  while (search->Next(name, report.error)) {
    if (!search->NameIsExact()) {
      if (++report.leftOutCount <= Report::kMaxNamesKept) report.leftOut.push_back({name, 0, true});
      continue;
    }
    std::string shortName;  // written instead of the name, where not empty
    // Most names are plain: one pass tells, and the checks below are for the others.
    if (!IsPlain(name)) {
      if (const auto byte = FindUnsafeByte(name)) {
        if (++report.leftOutCount <= Report::kMaxNamesKept) report.leftOut.push_back({name, *byte});
        continue;
      }
      if (!IdeasAccepts(name)) {
        if (!options.longNames) shortName = UsableShortForm(search->ShortName());
        if (!shortName.empty()) {
          if (++report.shortNamesCount <= Report::kMaxNamesKept) {
            report.shortNames.push_back({name, shortName});
          }
        } else if (++report.namesIdeasRejectsCount <= Report::kMaxNamesKept) {
          report.namesIdeasRejects.push_back(name);
        }
      }
    }
    blocks.Append(buffer, shortName.empty() ? name : shortName);
    ++report.drawingCount;
    if (buffer.size() >= kFlushSize) {
      if (!file->Write(buffer.data(), buffer.size(), report.error)) {
        return Fail(report, Step::kWriteFile);
      }
      buffer.clear();
    }
  }
  // A list cut short would silently drop drawings: that is a failure, not a shorter file.
  if (report.error.code != 0) return Fail(report, Step::kListDirectory);
  search.reset();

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
  report.directoryIdeasRejects = report.drawingCount > 0 && !IdeasAccepts(directory);
  if (report.drawingCount == 0) report.directoryShortForm.clear();  // no path was written
  return report;
}

}  // namespace programfile
