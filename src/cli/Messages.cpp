#include "cli/Messages.h"

#include <cstdio>

#include "programfile/Printable.h"

namespace cli {

using programfile::Printable;

std::string DescribeUnsafeByte(unsigned char byte) {
  if (byte == '"') return "a double quote";
  char text[48];
  std::snprintf(text, sizeof text, "a control character (0x%02X)", byte);
  return text;
}

std::string SuccessLine(const programfile::Report& report) {
  const std::size_t count = report.drawingCount;
  std::string line = "Wrote " + Printable(report.path) + " with ";
  if (count == 0 && !report.leftOut.empty()) {
    const std::size_t names = report.leftOut.size();
    return line + "no drawings: " + std::to_string(names) +
           (names == 1 ? " matching name" : " matching names") +
           " could not be written, so it holds the no-drawings notice.";
  }
  if (count == 0) return line + "no drawings (no .asc files found).";
  return line + std::to_string(count) + (count == 1 ? " drawing." : " drawings.");
}

std::string LeftOutLine(const programfile::LeftOutName& leftOut) {
  return "left out '" + Printable(leftOut.name) + "': its name holds " +
         DescribeUnsafeByte(leftOut.unsafeByte) + ", which the program file cannot carry";
}

std::string FailureLine(const programfile::Report& report) {
  using programfile::Step;
  const std::string path = Printable(report.path);
  const std::string& reason = report.error.reason;
  std::string line;
  switch (report.failedStep) {
    case Step::kNone:
      return {};
    case Step::kReadDirectory:
      line = "cannot read the working directory: " + reason;
      break;
    case Step::kUnsafeDirectory:
      return "cannot write " + path + ": the directory's path holds " +
             DescribeUnsafeByte(report.unsafeByte) + ", which the program file cannot carry";
    case Step::kCreateFile:
      line = "cannot create a new file in the directory " + Printable(report.directory) + ": " +
             reason;
      break;
    case Step::kOldFileProtected:
    case Step::kWriteFile:
      line = "cannot write " + path + ": " + reason;
      break;
    case Step::kListDirectory:
      line = "cannot list the directory " + Printable(report.directory) + ": " + reason;
      break;
    case Step::kReplaceFile:
      line = "cannot replace " + path + ": " + reason;
      break;
  }
  return line + "; nothing was changed";
}

}  // namespace cli
