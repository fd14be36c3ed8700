#pragma once

#include <string>
#include <vector>

// The program file as the tests expect it, written out here independently of the code under test.
namespace testsupport {

inline const std::string kTrailerText = "E : END\r\nE : **** END OF SESSION ****\r\n";
inline const std::string kNoticeText =
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\x61\x73\x63\xCE\xC4\xBC\xFE\r\n";

/// The drawing block that names `path`.
std::string Block(const std::string& path);

/// Reads a program file back line by line and returns the paths of its drawing blocks; any line
/// that is not where the format puts it is a test failure.
std::vector<std::string> ParseDrawingPaths(const std::string& file);

}  // namespace testsupport
