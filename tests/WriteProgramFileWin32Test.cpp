// The generator on Windows, on real directories: what only Windows has (its own wildcard match,
// files held open without sharing, hidden and system files).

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

using WriteProgramFileWin32Test = testsupport::GeneratorTest;

TEST_F(WriteProgramFileWin32Test, TheSystemsSearchDecidesWhatMatches) {
  Touch("lower.asc");
  Touch("UPPER.ASC");
  Touch("hidden.asc");
  SetFileAttributesA((m_dir / "hidden.asc").c_str(), FILE_ATTRIBUTE_HIDDEN);
  Touch("notes.txt");
  ASSERT_TRUE(CreateDirectoryA((m_dir / "subdir.asc").c_str(), nullptr));

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  const std::vector<std::string> expected = ListedPaths();
  EXPECT_EQ(expected.size(), 4u);
  EXPECT_EQ(ParseDrawingPaths(Output()), expected);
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
