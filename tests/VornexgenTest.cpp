#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;

const std::string kProgram = VORNEXGEN_PATH;
const std::string kTrailer = "E : END\r\nE : **** END OF SESSION ****\r\n";

std::string Block(const std::string& path) {
  return "X: FY\r\nK: N \"" + path + "\"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: GF\r\nK: ^@\r\n";
}

TEST(VornexgenTest, WritesTheFileOfTheNamedDirectoryAndSaysSo) {
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  WriteFile(dir / "notes.txt", "not a drawing");

  const auto result = RunProgram(kProgram, {dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Wrote " + dir.Path() + "/vornex.prg with 1 drawing.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(dir / "vornex.prg"), Block(dir / "A1.asc") + kTrailer);
}

TEST(VornexgenTest, DefaultsToTheCurrentDirectory) {
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  WriteFile(dir / "B2.ASC", "drawing");

  const auto result = RunProgram(kProgram, {}, dir.Path());

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Wrote " + dir.Path() + "/vornex.prg with 2 drawings.\n");
  EXPECT_EQ(ReadFile(dir / "vornex.prg").size(), 39 + 2 * (51 + dir.Path().size() + 6));
}

TEST(VornexgenTest, EmptyDirectoryIsASuccessWithTheNotice) {
  TempDir dir;

  const auto result = RunProgram(kProgram, {"--", dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "Wrote " + dir.Path() + "/vornex.prg with no drawings (no .asc files found).\n");
  EXPECT_EQ(ReadFile(dir / "vornex.prg").size(), 56u);
}

TEST(VornexgenTest, LeftOutNamesGoToStandardErrorShownSafely) {
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  WriteFile(dir / "bad\n\x1B[2J.asc", "drawing");

  const auto result = RunProgram(kProgram, {dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Wrote " + dir.Path() + "/vornex.prg with 1 drawing.\n");
  EXPECT_EQ(
      result.err,
      "vornexgen: left out 'bad\\x0A\\x1B[2J.asc': its name holds a control character (0x0A), "
      "which the program file cannot carry\n");
}

TEST(VornexgenTest, FailureSaysWhyAndKeepsTheOldFile) {
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  WriteFile(dir / "vornex.prg", "old");
  chmod((dir / "vornex.prg").c_str(), 0444);

  const auto result = RunProgram(kProgram, {dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "vornexgen: cannot write " + dir.Path() +
                            "/vornex.prg: Permission denied; nothing was changed\n");
  EXPECT_EQ(ReadFile(dir / "vornex.prg"), "old");
}

TEST(VornexgenTest, MissingDirectoryIsAFailure) {
  TempDir dir;

  const auto result = RunProgram(kProgram, {dir / "missing"}, "/");

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "vornexgen: cannot enter the directory '" + dir.Path() +
                            "/missing': No such file or directory\n");
}

struct UsageCase {
  const char* label;
  std::vector<std::string> args;
  int exitCode;
  std::string outStart;
  std::string err;
  bool writesFile = false;
};

class VornexgenUsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(VornexgenUsageTest, AnswersAsGnuToolsDo) {
  TempDir dir;
  const UsageCase& c = GetParam();

  const auto result = RunProgram(kProgram, c.args, dir.Path());

  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart);
  if (c.outStart.empty()) {
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(testsupport::ListNames(dir.Path()).count("vornex.prg"), c.writesFile ? 1u : 0u);
}

const std::string kTryHelp = "Try 'vornexgen --help' for more information.\n";

INSTANTIATE_TEST_SUITE_P(
    Options, VornexgenUsageTest,
    testing::Values(
        UsageCase{"Help", {"--help"}, 0, "Usage: vornexgen [DIRECTORY]\n", ""},
        UsageCase{"HelpWinsOverADirectory", {".", "--help"}, 0, "Usage: vornexgen", ""},
        UsageCase{"Version", {"--version"}, 0, "vornexgen (vornex) 1.0.0.1\n", ""},
        UsageCase{"UnknownLongOption",
                  {"--force"},
                  2,
                  "",
                  "vornexgen: unrecognized option '--force'\n" + kTryHelp},
        UsageCase{
            "UnknownShortOption", {"-x"}, 2, "", "vornexgen: invalid option -- 'x'\n" + kTryHelp},
        UsageCase{"TwoDirectories", {".", "."}, 2, "", "vornexgen: extra operand '.'\n" + kTryHelp},
        UsageCase{"DashDash", {"--", "."}, 0, "Wrote ", "", true}),
    [](const testing::TestParamInfo<UsageCase>& row) { return row.param.label; });

}  // namespace
