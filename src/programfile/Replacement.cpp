// The program file's replacement: its checks, the new file made, written and committed.
#include "programfile/Replacement.h"

#include <string_view>

#include "platform/Wildcard.h"
#include "programfile/Format.h"

namespace programfile {
namespace {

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

Replacement::Replacement(platform::FileSystem& fileSystem, const Options& options, Report& report)
    : m_fileSystem(fileSystem),
      m_report(report),
      m_elsewhere(!options.outputPath.empty()),
      m_output(m_elsewhere ? options.outputPath.c_str() : kOutputFileName) {
  report.path =
      m_elsewhere ? options.outputPath : platform::JoinPath(report.directory, kOutputFileName);
  report.outputFolder = m_elsewhere ? FolderOf(options.outputPath) : report.directory;
}

Step Replacement::CheckOutput() {
  // Never a drawing, nor what is not a file: the file's own name is refused before anything is
  // written, and so it never stands among the drawings it lists, wherever it goes in the tree
  // (its temporary file's name ends in ".tmp").
  if (m_elsewhere && IsDrawingName(m_output)) return Step::kOutputIsDrawing;
  m_report.target = m_fileSystem.KindOfTarget(m_output);
  if (m_report.target.kind != platform::EntryKind::kFileOrNothing) return Step::kOutputNotAFile;
  if (const auto byte = FindUnsafeByte(m_report.directory)) {
    m_report.unsafeByte = *byte;
    return Step::kUnsafeDirectory;
  }
  return Step::kNone;
}

Step Replacement::Create() {
  platform::SystemError& error = m_report.error;
  if (!m_fileSystem.MayReplace(m_output, error)) {
    // Where the folder would not take a new file either, that is what the user has to know: no
    // right to the old file would help, a place elsewhere would.
    const auto folderRefuses = [](const platform::SystemError& refused) {
      return platform::IsNoRightToWrite(refused) || platform::IsReadOnlyMedium(refused);
    };
    platform::SystemError creating;
    if (folderRefuses(error) && !m_fileSystem.CreateReplacement(m_output, creating) &&
        folderRefuses(creating)) {
      error = creating;
      return Step::kCreateFile;
    }
    return error.heldOpen ? Step::kFileInUse : Step::kOldFileProtected;
  }
  m_file = m_fileSystem.CreateReplacement(m_output, error);
  if (!m_file) return Step::kCreateFile;
  if (!m_file->TakeOldPermissions(error)) return Step::kKeepPermissions;
  return Step::kNone;
}

bool Replacement::Write(std::string& bytes) {
  if (!m_file->Write(bytes.data(), bytes.size(), m_report.error)) return false;
  bytes.clear();
  return true;
}

Step Replacement::Finish(const std::string& bytes) {
  platform::SystemError& error = m_report.error;
  if (!m_file->Write(bytes.data(), bytes.size(), error) || !m_file->Close(error)) {
    return Step::kWriteFile;
  }
  if (!m_file->TakeOldAttributes(error)) return Step::kKeepAttributes;
  const bool committed = m_file->Commit(error);
  if (const platform::OldFileAside aside = m_file->LeftAside(); !aside.name.empty()) {
    // Named as the file was: by its absolute path, or in the working directory.
    m_report.oldFileAside =
        m_elsewhere ? aside.name : platform::JoinPath(m_report.directory, aside.name.c_str());
    m_report.asideError = aside.error;
    if (!committed) return Step::kRestoreOldFile;
  }
  if (!committed) return error.heldOpen ? Step::kFileInUse : Step::kReplaceFile;
  return Step::kNone;
}

}  // namespace programfile
