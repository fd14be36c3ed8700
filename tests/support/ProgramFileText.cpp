/*
 * Takes the text of a program file apart for the tests and gives back the drawing paths in file
 * order. ParseDrawingPaths() splits at CR LF, removes the two closing lines, and reads the rest as
 * either the notice alone or blocks of seven lines, the layout that Block() builds. Departures it
 * finds are reported as test failures.
 */
#include "support/ProgramFileText.h"

#include <gtest/gtest.h>

namespace testsupport {

std::string Block(const std::string& path) {
  return "X: FY\r\nK: N \"" + path + "\"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: GF\r\nK: ^@\r\n";
}

std::vector<std::string> ParseDrawingPaths(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "last line does not end in CR LF";
      return {};
    }
    const std::string line = file.substr(start, end - start);
    // Splitting took out the pairs, so a CR or LF still in the line stood alone.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray line break in: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  EXPECT_GE(lines.size(), 3u);
  if (lines.size() < 3) return {};
  EXPECT_EQ(lines[lines.size() - 2], "E : END");
  EXPECT_EQ(lines[lines.size() - 1], "E : **** END OF SESSION ****");
  lines.resize(lines.size() - 2);
  if (lines.size() == 1) {
    EXPECT_EQ(lines[0] + "\r\n", kNoticeText);
    return {};
  }
  EXPECT_EQ(lines.size() % 7, 0u) << "a drawing block is not seven lines";
  std::vector<std::string> paths;
  for (std::size_t i = 0; i + 7 <= lines.size(); i += 7) {
    const std::vector<std::string> rest(lines.begin() + i + 2, lines.begin() + i + 7);
    EXPECT_EQ(lines[i], "X: FY");
    EXPECT_EQ(rest, (std::vector<std::string>{"K: ^@", "K: N", "X: FX", "K: GF", "K: ^@"}));
    const std::string& pathLine = lines[i + 1];
    const std::string prefix = "K: N \"";
    EXPECT_EQ(pathLine.compare(0, prefix.size(), prefix), 0) << pathLine;
    EXPECT_EQ(pathLine.back(), '"') << pathLine;
    // The prefix has 6 characters: the line K: N "/a/b" has 11, so 11 - 6 - 1 = 4 are taken from
    // position 6, which leaves out the closing quote.
    const std::string path = pathLine.substr(prefix.size(), pathLine.size() - prefix.size() - 1);
    EXPECT_EQ(path.find('"'), std::string::npos) << pathLine;
    paths.push_back(path);
  }
  return paths;
}

}  // namespace testsupport
