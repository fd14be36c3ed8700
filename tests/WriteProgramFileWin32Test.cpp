// The generator on Windows, on real directories: backslashes, the system's own wildcard match, and
// the failures Windows can produce.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "programfile/WriteProgramFile.h"
#include "support/GeneratorTest.h"
#include "support/ProgramFileText.h"
#include "support/TestSupport.h"

namespace programfile {
namespace {

using testsupport::Block;
using testsupport::kNoticeText;
using testsupport::kTrailerText;
using testsupport::ListNames;
using testsupport::ParseDrawingPaths;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// The names the system's own search yields for "*.asc" in `directory`, in its order.
std::vector<std::string> ListedDrawings(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA((directory + "\\*.asc").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

using WriteProgramFileWin32Test = testsupport::GeneratorTest;

TEST_F(WriteProgramFileWin32Test, TwoDrawingsGiveTheKnownSixteenLinesWithBackslashes) {
  Touch("A1.asc");
  Touch("B2.asc");

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  EXPECT_EQ(report.drawingCount, 2u);
  EXPECT_EQ(report.path, m_dir.Path() + "\\vornex.prg");
  const std::string& d = m_dir.Path();
  const std::string a1 = Block(d + "\\A1.asc");
  const std::string b2 = Block(d + "\\B2.asc");
  const bool a1First = ListedDrawings(d).front() == "A1.asc";
  EXPECT_EQ(Output(), (a1First ? a1 + b2 : b2 + a1) + kTrailerText);
  EXPECT_EQ(Output().size(), 165 - 2 * std::string("D:\\DWG").size() + 2 * d.size());
}

TEST_F(WriteProgramFileWin32Test, DirectoryWithoutDrawingsGetsTheNoticeIn56Bytes) {
  Touch("notes.txt");

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  EXPECT_EQ(Output(), kNoticeText + kTrailerText);
}

TEST_F(WriteProgramFileWin32Test, TheSystemsSearchDecidesWhatMatches) {
  Touch("lower.asc");
  Touch("UPPER.ASC");
  Touch("hidden.asc");
  SetFileAttributesA((m_dir / "hidden.asc").c_str(), FILE_ATTRIBUTE_HIDDEN);
  Touch("notes.txt");
  ASSERT_TRUE(CreateDirectoryA((m_dir / "subdir.asc").c_str(), nullptr));

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  std::vector<std::string> expected;
  for (const auto& name : ListedDrawings(m_dir.Path())) expected.push_back(m_dir / name);
  EXPECT_EQ(expected.size(), 4u);
  EXPECT_EQ(ParseDrawingPaths(Output()), expected);
}

TEST_F(WriteProgramFileWin32Test, ALongerOldFileIsReplacedNotAppendedTo) {
  Touch("A1.asc");
  WriteFile(m_dir / "vornex.prg", std::string(10000, 'x'));

  ASSERT_TRUE(Generate().Succeeded());

  EXPECT_EQ(Output(), Block(m_dir / "A1.asc") + kTrailerText);
  EXPECT_EQ(ListNames(m_dir.Path()), (std::set<std::string>{"A1.asc", "vornex.prg"}));
}

TEST_F(WriteProgramFileWin32Test, ReadOnlyOldFileIsNotReplaced) {
  Touch("A1.asc");
  WriteFile(m_dir / "vornex.prg", "old");
  SetFileAttributesA((m_dir / "vornex.prg").c_str(), FILE_ATTRIBUTE_READONLY);
  const auto before = ListNames(m_dir.Path());

  const Report report = Generate();

  EXPECT_EQ(report.failedStep, Step::kOldFileProtected);
  EXPECT_EQ(report.error.code, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(report.error.reason.empty());
  ExpectNothingChanged(before, "old");
}

TEST_F(WriteProgramFileWin32Test, DirectoryNamedLikeTheFileIsNotReplaced) {
  Touch("A1.asc");
  ASSERT_TRUE(CreateDirectoryA((m_dir / "vornex.prg").c_str(), nullptr));
  const auto before = ListNames(m_dir.Path());

  const Report report = Generate();

  EXPECT_EQ(report.failedStep, Step::kOldFileProtected);
  EXPECT_EQ(report.error.code, ERROR_ACCESS_DENIED);
  EXPECT_EQ(ListNames(m_dir.Path()), before);
}

TEST_F(WriteProgramFileWin32Test, FileHeldOpenWithoutSharingIsNotReplaced) {
  Touch("A1.asc");
  WriteFile(m_dir / "vornex.prg", "old");
  const HANDLE held = CreateFileA((m_dir / "vornex.prg").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto before = ListNames(m_dir.Path());

  const Report report = Generate();
  CloseHandle(held);

  EXPECT_EQ(report.failedStep, Step::kOldFileProtected);
  EXPECT_EQ(report.error.code, ERROR_SHARING_VIOLATION);
  ExpectNothingChanged(before, "old");
}

TEST_F(WriteProgramFileWin32Test, HiddenAndSystemOldFileKeepsItsAttributes) {
  Touch("A1.asc");
  WriteFile(m_dir / "vornex.prg", "old");
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesA((m_dir / "vornex.prg").c_str(), kept));
  ASSERT_EQ(GetFileAttributesA((m_dir / "vornex.prg").c_str()) & kept, kept)
      << "this file system keeps no such attributes";

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  EXPECT_EQ(Output(), Block(m_dir.Path() + "\\A1.asc") + kTrailerText);
  EXPECT_EQ(GetFileAttributesA((m_dir / "vornex.prg").c_str()) & kept, kept);
}

}  // namespace
}  // namespace programfile
