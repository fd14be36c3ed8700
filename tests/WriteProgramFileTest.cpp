// The generator on real directories, the same cases on every platform: the rows below say where
// the platforms' answers differ.

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "programfile/WriteProgramFile.h"
#include "support/GeneratorTest.h"
#include "support/ProgramFileText.h"
#include "support/TestSupport.h"

namespace programfile {
namespace {

using testsupport::Block;
using testsupport::kNoticeText;
using testsupport::kTrailerText;
using testsupport::ListedDrawings;
using testsupport::ListNames;
using testsupport::ParseDrawingPaths;
using testsupport::WriteFile;

// What each platform answers where they differ.
struct PlatformAnswers {
  int accessDenied;  ///< the code of a refused write
  // Where the platforms stop when a directory has the output's name: this step and the code below
  // describe the same refusal, so they change together.
  Step directoryNamedLikeTheFile;
  int directoryNamedLikeTheFileCode;
};

#ifdef _WIN32
// Windows refuses a directory before anything is written, as opening it for writing would fail.
constexpr PlatformAnswers kPlatform{ERROR_ACCESS_DENIED, Step::kOldFileProtected,
                                    ERROR_ACCESS_DENIED};
#else
// rename() decides for a directory, after the new file is complete.
constexpr PlatformAnswers kPlatform{EACCES, Step::kReplaceFile, EISDIR};
#endif

using WriteProgramFileTest = testsupport::GeneratorTest;

TEST_F(WriteProgramFileTest, TwoDrawingsGiveTheKnownSixteenLines) {
  Touch("A1.asc");
  Touch("B2.asc");

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  EXPECT_EQ(report.drawingCount, 2u);
  EXPECT_EQ(report.path, m_dir / "vornex.prg");
  const std::string a1 = Block(m_dir / "A1.asc");
  const std::string b2 = Block(m_dir / "B2.asc");
  // The listing's order belongs to the file system, so either drawing may come first and the
  // expected text follows the one listed first. front() is valid because both files were just
  // created.
  const bool a1First = ListedDrawings(m_dir.Path()).front() == "A1.asc";
  // Each block holds the directory's path once, which the size check below relies on: D:\DWG has 6
  // characters, so a path of 20 gives 165 - 12 + 40 = 193 bytes.
  EXPECT_EQ(Output(), (a1First ? a1 + b2 : b2 + a1) + kTrailerText);
  // The 165 bytes of the example for D:\DWG, with this directory's text instead.
  EXPECT_EQ(Output().size(), 165 - 2 * std::string("D:\\DWG").size() + 2 * m_dir.Path().size());
}

TEST_F(WriteProgramFileTest, DirectoryWithoutDrawingsGetsTheNoticeIn56Bytes) {
  Touch("notes.txt");
  // Contains ".asc" but does not end in it, so it must not count as a drawing.
  Touch("A1.asc.bak");

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  // No drawings is still a success: the file is written, with the notice in place of the blocks.
  EXPECT_EQ(report.drawingCount, 0u);
  EXPECT_EQ(Output(), kNoticeText + kTrailerText);
  EXPECT_EQ(Output().size(), 56u);
}

TEST_F(WriteProgramFileTest, DrawingsKeepTheOrderOfTheListing) {
  // 7919 and 1000 share no factor, so the 300 numbers are all different, and they come unsorted:
  // 0, 919, 838, 757.
  for (int i = 0; i < 300; ++i) Touch("drawing-" + std::to_string((i * 7919) % 1000) + ".asc");

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  const std::vector<std::string> expected = ListedPaths();
  // Guards the comparison below, which two empty lists would also pass.
  EXPECT_EQ(expected.size(), 300u);
  EXPECT_EQ(ParseDrawingPaths(Output()), expected);
}

TEST_F(WriteProgramFileTest, ALongerOldFileIsReplacedNotAppendedTo) {
  Touch("A1.asc");
  // At 10002 bytes the old file outlasts the new text, so a write over it without truncation would
  // leave a tail of x's.
  WriteFile(m_dir / "vornex.prg", std::string(10000, 'x') + "\r\n");

  ASSERT_TRUE(Generate().Succeeded());

  EXPECT_EQ(Output(), Block(m_dir / "A1.asc") + kTrailerText);
  // The exact set of names also shows that no temporary file stays behind.
  EXPECT_EQ(ListNames(m_dir.Path()), (std::set<std::string>{"A1.asc", "vornex.prg"}));
}

TEST_F(WriteProgramFileTest, ReadOnlyOldFileIsNotReplacedEvenByRoot) {
  Touch("A1.asc");
  WriteFile(m_dir / "vornex.prg", "the user's own file");
  // On POSIX a rename asks for write permission on the directory, not on the file it replaces, so
  // the read-only mark alone would not stop the replacement; the refusal has to come as a step of
  // its own.
  testsupport::MakeReadOnly(m_dir / "vornex.prg");
  const auto before = ListNames(m_dir.Path());

  const Report report = Generate();

  EXPECT_EQ(report.failedStep, Step::kOldFileProtected);
  EXPECT_EQ(report.error.code, kPlatform.accessDenied);
  EXPECT_FALSE(report.error.reason.empty());
  ExpectNothingChanged(before, "the user's own file");
}

TEST_F(WriteProgramFileTest, DirectoryNamedLikeTheFileIsNotReplaced) {
  Touch("A1.asc");
  testsupport::MakeDirectory(m_dir / "vornex.prg");
  // The file inside shows afterwards that the directory is still the same one, not removed and
  // made again.
  WriteFile(m_dir / "vornex.prg" + testsupport::kSeparator + "kept", "inside");
  const auto before = ListNames(m_dir.Path());

  const Report report = Generate();

  EXPECT_EQ(report.failedStep, kPlatform.directoryNamedLikeTheFile);
  EXPECT_EQ(report.error.code, kPlatform.directoryNamedLikeTheFileCode);
  // Where the refusal comes only at the rename, the finished new file must be gone again for the
  // names to match.
  EXPECT_EQ(ListNames(m_dir.Path()), before);
  EXPECT_EQ(testsupport::ReadFile(m_dir / "vornex.prg" + testsupport::kSeparator + "kept"),
            "inside");
}

}  // namespace
}  // namespace programfile
