// The program file's replacement, step by step: its name and place checked, the new file made
// beside the old one, written, and put in the old one's place in one step.
#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "programfile/WriteProgramFile.h"

namespace programfile {

/// The steps that replace the program file, each telling in the report (its `error`, and the
/// rest each step names) why it failed; the old file stays as it was until Finish puts the new one
/// in its place.
class Replacement {
 public:
  /// The directory read in `report`: the file's path and folder, told there.
  Replacement(platform::FileSystem& fileSystem, const Options& options, Report& report);

  /// Whether the file may go where it is to go: not under a drawing's name, not in place of what
  /// is no file, nor in a directory whose path the file cannot carry. Step::kNone where it may.
  Step CheckOutput();
  /// Makes the new file, with the old one's permissions, where the old one may be replaced.
  Step Create();
  /// Appends `bytes` to the new file and clears them; false with the report's error.
  bool Write(std::string& bytes);
  /// Writes the last `bytes`, closes the file, gives it the old one's attributes and puts it in
  /// the old one's place; an old file left aside is told.
  Step Finish(const std::string& bytes);

 private:
  platform::FileSystem& m_fileSystem;
  Report& m_report;
  bool m_elsewhere;
  const char* m_output;  ///< the name the file system is given
  std::unique_ptr<platform::ReplacementFile> m_file;
};

}  // namespace programfile
