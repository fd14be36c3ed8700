/*
 * Runs the built vornexgen as a separate process in temporary folders and checks its exit status,
 * its two output streams and the files it leaves behind. Most tests go the same way: fill a
 * folder, note what it holds, run the program, then compare. The larger groups are tables of rows,
 * each run by one parameterised test that first replaces placeholders such as "@DIR@" with that
 * run's folders. Four exit statuses recur: 0 for success, 1 for a failed run, 2 for a command line
 * that is refused, and 3 where the program file is in place but the report about it was lost. Some
 * tests need root, a generated Chinese locale or Linux's inotify, and the signal tests share one
 * very large folder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "programfile/WriteProgramFile.h"
#include "support/GeneratorChild.h"
#include "support/ProgramFileText.h"
#include "support/TestSupport.h"

namespace {

using testsupport::Block;
using testsupport::ListNames;
using testsupport::Output;
using testsupport::ReadFile;
using testsupport::RunOptions;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;

// The build passes the path in as a string literal macro, so the tests run that very binary and
// not one found through PATH. Other tests copy it by its bytes and cut its folder from this string
// at the last slash.
const std::string kProgram = VORNEXGEN_PATH;

// The program runs in "/", so a file found in the temporary folder can only come from the
// argument. The text file beside the drawing must not be counted: two entries, yet the summary
// says "1 drawing".
TEST(VornexgenTest, WritesTheFileOfTheNamedDirectoryAndSaysSo) {
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  WriteFile(dir / "notes.txt", "not a drawing");

  const auto result = RunProgram(kProgram, {dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Wrote " + dir.Path() + "/vornex.prg with 1 drawing.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(dir / "vornex.prg"), Block(dir / "A1.asc") + testsupport::kTrailerText);
}

TEST(VornexgenTest, DefaultsToTheCurrentDirectory) {
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  WriteFile(dir / "B2.ASC", "drawing");

  // No argument is given and only the working directory points at the drawings. The path in the
  // message must still be the full one, not "./vornex.prg".
  const auto result = RunProgram(kProgram, {}, dir.Path());

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Wrote " + dir.Path() + "/vornex.prg with 2 drawings.\n");
  // The size is a fixed 39 bytes plus, for each drawing, 51 bytes, the folder's path and a file
  // name of 6 characters, as both "A1.asc" and "B2.ASC" are. With a folder path of 20 characters
  // that gives 39 + 2 * (51 + 20 + 6) = 193. A name of another length added here would need a term
  // of its own.
  EXPECT_EQ(ReadFile(dir / "vornex.prg").size(), 39 + 2 * (51 + dir.Path().size() + 6));
}

TEST(VornexgenTest, EmptyDirectoryIsASuccessWithTheNotice) {
  TempDir dir;

  // The "--" ends the options, so what follows is taken as the folder. Finding nothing is no
  // failure: the status is 0 and a file is still written, whose fixed size of 56 bytes does not
  // depend on the folder's path.
  const auto result = RunProgram(kProgram, {"--", dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "Wrote " + dir.Path() + "/vornex.prg with no drawings (no .asc files found).\n");
  EXPECT_EQ(ReadFile(dir / "vornex.prg").size(), 56u);
}

TEST(VornexgenTest, LeftOutNamesGoToStandardErrorShownSafely) {
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  // The name holds two control characters, a newline and an escape that would start a terminal
  // sequence. In the message both must come out as backslash text, \x0A and \x1B, while the reason
  // in brackets names just the first one, 0x0A.
  WriteFile(dir / "bad\n\x1B[2J.asc", "drawing");

  const auto result = RunProgram(kProgram, {dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Wrote " + dir.Path() + "/vornex.prg with 1 drawing.\n");
  EXPECT_EQ(
      result.err,
      "vornexgen: left out 'bad\\x0A\\x1B[2J.asc': its name holds a control character (0x0A), "
      "which the program file cannot carry\n");
}

TEST(VornexgenTest, ManyLeftOutNamesAreListedAsTheReportKeepsThemAndCounted) {
  TempDir dir;
  constexpr std::size_t kMore = 3;
  // Three more names than the report keeps. The quote in each makes it one the program file cannot
  // carry, and "ok.asc" leaves one drawing to write, without which the run would fail instead of
  // reporting. The closing message further down spells out "3 more", so it must change together
  // with kMore.
  const std::size_t many = programfile::Report::kMaxNamesKept + kMore;
  for (std::size_t i = 0; i < many; ++i) WriteFile(dir / ("q\"" + std::to_string(i) + ".asc"), "");
  WriteFile(dir / "ok.asc", "drawing");

  const auto result = RunProgram(kProgram, {dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Wrote " + dir.Path() + "/vornex.prg with 1 drawing.\n");
  std::size_t listed = 0;
  // Counts the messages by searching again from one character past the last hit. The search text
  // includes the start of the file name, so the closing line about "3 more names" is not counted
  // with them.
  for (std::size_t at = 0;
       (at = result.err.find("vornexgen: left out 'q\"", at)) != std::string::npos; ++at) {
    ++listed;
  }
  EXPECT_EQ(listed, programfile::Report::kMaxNamesKept) << result.err;
  const std::string last = "vornexgen: left out 3 more names that the program file cannot carry\n";
  // This has to stop the test before the next line: the sizes are unsigned, so a shorter standard
  // error would wrap round to a huge start position and substr would throw instead of giving a
  // readable failure.
  ASSERT_GE(result.err.size(), last.size());
  EXPECT_EQ(result.err.substr(result.err.size() - last.size()), last) << result.err;
}

// Beyond the hundred kept, the rest are counted as what they are: names, or folders left out with
// all they hold; and the summary, first, counts those folders.
TEST(VornexgenTest, FoldersLeftOutBeyondThoseListedAreCountedAsFolders) {
  TempDir dir;
  // The hundred names alone fill the report's limit, and the five folders push it over, so the two
  // kinds must share the room. Which entries are listed one by one is not fixed by the test; it
  // accepts any split and works out the closing lines from it.
  constexpr std::size_t kNames = programfile::Report::kMaxNamesKept;
  constexpr std::size_t kFolders = 5;
  for (std::size_t i = 0; i < kNames; ++i)
    WriteFile(dir / ("q\"" + std::to_string(i) + ".asc"), "");
  for (std::size_t i = 0; i < kFolders; ++i) {
    testsupport::MakeDirectory(dir / ("f\"" + std::to_string(i)));
    WriteFile(dir / ("f\"" + std::to_string(i) + "/A1.asc"), "drawing");
  }
  WriteFile(dir / "ok.asc", "drawing");

  const auto result = RunProgram(kProgram, {"-r", dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The summary counts all five folders, however many of them get a line of their own in standard
  // error. The one folder the drawing comes from is the starting folder itself.
  EXPECT_EQ(result.out, "Wrote " + dir.Path() +
                            "/vornex.prg with 1 drawing from 1 folder; 5 folders were left out for "
                            "their names.\n");
  const auto count = [&result](const std::string& text) {
    std::size_t found = 0;
    for (std::size_t at = 0; (at = result.err.find(text, at)) != std::string::npos; ++at) ++found;
    return found;
  };
  // The two search texts differ in the words "the folder", so no message is counted twice. Their
  // sum must be exactly the limit, since 105 entries were left out.
  const std::size_t names = count("vornexgen: left out 'q\"");
  const std::size_t folders = count("vornexgen: left out the folder 'f\"");
  EXPECT_EQ(names + folders, programfile::Report::kMaxNamesKept) << result.err;
  // Builds the closing lines from what was not listed. If 97 names and 3 folders had lines of
  // their own, the text must end with "3 more names" and then "2 more folders", in that order. A
  // kind that was listed in full gets no closing line, and a remainder of one takes the singular
  // wording.
  std::string rest;
  if (names < kNames) {
    rest += "vornexgen: left out " + std::to_string(kNames - names) + " more name" +
            (kNames - names == 1 ? "" : "s") + " that the program file cannot carry\n";
  }
  if (folders < kFolders) {
    rest += "vornexgen: left out " + std::to_string(kFolders - folders) +
            (kFolders - folders == 1
                 ? " more folder whose name the program file cannot carry, with all it holds\n"
                 : " more folders whose names the program file cannot carry, with all they "
                   "hold\n");
  }
  ASSERT_GE(result.err.size(), rest.size());
  EXPECT_EQ(result.err.substr(result.err.size() - rest.size()), rest) << result.err;
}

// A C1 control in UTF-8 (CSI, U+009B) or a byte that is no UTF-8 would reach the terminal as a
// command, or as garbage, in a warning as much as anywhere.
TEST(VornexgenTest, WarningsShowControlCharactersAndStrayBytesEscaped) {
  TempDir dir;
  // The literal is cut in two because a hex escape in C++ takes every hex digit that follows:
  // written in one piece, \x9B2 would be read as a single character too large for a char.
  WriteFile(dir /
                "\xC2\x9B"
                "2J.asc",
            "drawing");
  WriteFile(dir / "\xFF.asc", "drawing");

  const auto result = RunProgram(kProgram, {dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.err.find("warning: the name '\\xC2\\x9B2J.asc' holds"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("warning: the name '\\xFF.asc' holds"), std::string::npos)
      << result.err;
  // The first two checks show that the escaped forms are there; this one shows that the raw bytes
  // are not there as well. The program file is the opposite case: it needs the true bytes to name
  // the drawing, so no backslash escape may appear in it.
  EXPECT_EQ(result.err.find("\xC2\x9B"), std::string::npos) << "it reached the terminal raw";
  EXPECT_EQ(ReadFile(dir / "vornex.prg").find("\\x"), std::string::npos)
      << "the file takes the name as it is";
}

TEST(VornexgenTest, FailureSaysWhyAndKeepsTheOldFile) {
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  WriteFile(dir / "vornex.prg", "old");
  // Only the old file is made read-only; its folder can still take new entries. A rename over it
  // needs a right to the folder and none to the file, so the refusal shows that the old file's own
  // mode is respected.
  chmod((dir / "vornex.prg").c_str(), 0444);

  const auto result = RunProgram(kProgram, {dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "vornexgen: cannot write " + dir.Path() +
                            "/vornex.prg: Permission denied; nothing was changed\n");
  EXPECT_EQ(ReadFile(dir / "vornex.prg"), "old");
}

// The old file set aside by a replacement in two steps, where putting it back or removing it then
// fails (the C library's calls made to fail, failingcalls.so before vornexgen): the message names
// where its bytes are, and the status tells whether the new file is in place.
struct AsideCase {
  const char* label;
  // Names each call that is to fail by function, by its number in the run and by the error it
  // gives, separated by spaces. Calls that are not listed go through as usual.
  const char* failing;
  int exitCode;
  const char* out;      ///< "@DIR@" stands for the directory, "@ASIDE@" for the aside file
  const char* english;  ///< standard error
  const char* chinese;  ///< its start, up to the system's first reason
  bool written;         ///< vornex.prg is the new file; else there is none
};

class VornexgenAsideTest : public testing::TestWithParam<AsideCase> {};

// Runs each row twice, in English and in Chinese, with fresh folders each time. English output is
// compared whole. In Chinese just the start up to the system's reason is compared, plus the
// presence of the aside file's path, as the wording of the reason belongs to the system.
TEST_P(VornexgenAsideTest, TellsWhereTheOldBytesAre) {
  const AsideCase& c = GetParam();
  for (const char* lang : {"C", "zh_CN.UTF-8"}) {
    if (std::string(lang) != "C" && !testsupport::HasLocale(lang)) {
      // A missing locale is recorded as a failure, and the loop goes on to the next language
      // without ending the test, so the English half still counts.
      ADD_FAILURE() << lang << " is not generated (scripts/setup generates it)";
      continue;
    }
    TempDir dir;
    WriteFile(dir / "A1.asc", "drawing");
    WriteFile(dir / "vornex.prg", "old");
    RunOptions options;
    options.lang = lang;
    // The preloaded library stands in front of the C library and reads the second variable to know
    // which calls to fail. AddressSanitizer normally stops a program when its runtime is not the
    // first library loaded, which a preload causes; the last variable turns that check off, so the
    // test also works in such a build.
    options.environment = {"LD_PRELOAD=" FAILINGCALLS_PATH,
                           std::string("VORNEX_FAILING_CALLS=") + c.failing,
                           "ASAN_OPTIONS=verify_asan_link_order=0"};

    const auto result = RunProgram(kProgram, {dir.Path()}, "/", options);

    std::set<std::string> names = ListNames(dir.Path());
    names.erase("A1.asc");
    // Erasing returns how many entries went, so this line both checks whether the new file exists
    // and takes it out of the set. What is left must be the old file under its temporary name.
    EXPECT_EQ(names.erase("vornex.prg"), c.written ? 1u : 0u) << lang;
    // Must end the test when it fails, because the next line reads the first element and an empty
    // set has none. The aside name is taken from the folder and not predicted, and the message is
    // then held against it.
    ASSERT_EQ(names.size(), 1u) << lang << ": the old file, aside, and nothing else";
    const std::string aside = dir / *names.begin();
    EXPECT_EQ(ReadFile(aside), "old") << lang;
    const auto fill = [&](const char* text) {
      return testsupport::Filled(text, {{"@DIR@", dir.Path()}, {"@ASIDE@", aside}});
    };
    EXPECT_EQ(result.exitCode, c.exitCode) << lang;
    if (std::string(lang) == "C") {
      EXPECT_EQ(result.out, fill(c.out));
      EXPECT_EQ(result.err, fill(c.english));
    } else {
      EXPECT_EQ(result.err.substr(0, fill(c.chinese).size()), fill(c.chinese)) << result.err;
      EXPECT_NE(result.err.find(aside), std::string::npos) << result.err;
    }
    if (c.written) {
      EXPECT_EQ(ReadFile(dir / "vornex.prg"), Block(dir / "A1.asc") + testsupport::kTrailerText);
    }
  }
}

// In the first row the first rename fails, which sends the program down the two-step way. The
// second rename moves the old file aside, the third, meant to bring in the new file, fails with
// EIO, and the fourth, meant to put the old one back, fails with EACCES; the message gives both
// reasons in that order. In the second row both later renames succeed and only the final unlink
// fails, so the new file stands, the status is 0 and the message is a warning.
INSTANTIATE_TEST_SUITE_P(
    TwoSteps, VornexgenAsideTest,
    testing::Values(
        AsideCase{"OldFileCannotBePutBack", "rename#1=EEXIST rename#3=EIO rename#4=EACCES", 1, "",
                  "vornexgen: cannot replace @DIR@/vornex.prg: Input/output error; the old file, "
                  "set aside as @ASIDE@ to make room, could not be put back either (Permission "
                  "denied): its bytes are in @ASIDE@, and the new file is not in place\n",
                  "vornexgen: 无法替换 @DIR@/vornex.prg：", false},
        AsideCase{"OldFileCannotBeRemoved", "rename#1=EPERM unlink#1=EIO", 0,
                  "Wrote @DIR@/vornex.prg with 1 drawing.\n",
                  "vornexgen: warning: the old file, set aside as @ASIDE@ to make room for the new "
                  "one, could not be removed: Input/output error; remove it by hand\n",
                  "vornexgen: 警告：原有的文件为放入新文件暂时改名为 @ASIDE@，但无法删除：", true}),
    [](const testing::TestParamInfo<AsideCase>& row) { return row.param.label; });

// Drawings on a read-only file system, as on a CD or a share of released drawings: the folder
// cannot take the file, and -o writes it elsewhere, the same bytes --print shows, the drawings
// named where they are.
TEST(VornexgenTest, DrawingsWhereNothingMayBeWrittenAreWrittenForElsewhere) {
  VORNEX_REQUIRE_ROOT();
  TempDir drawings;
  TempDir elsewhere;
  WriteFile(drawings / "A1.asc", "drawing");
  WriteFile(drawings / "B2.asc", "drawing");
  // The folder can be made read-only just after the drawings are in it. Root is needed to mount,
  // and a read-only file system also refuses root, whom file modes alone would not stop.
  ASSERT_TRUE(testsupport::MountReadOnly(drawings.Path())) << std::strerror(errno);
  const auto before = ListNames(drawings.Path());

  const auto refused = RunProgram(kProgram, {drawings.Path()}, "/");
  // Printing creates nothing, so it works in the same folder that refused the file. Its output
  // then serves as the expected content for the file written elsewhere, which shows that the
  // target's place has no influence on the bytes.
  const auto printed = RunProgram(kProgram, {"--print", drawings.Path()}, "/");
  const auto written = RunProgram(kProgram, {"-o", elsewhere.Path(), drawings.Path()}, "/");

  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err,
            "vornexgen: cannot create a new file in the directory " + drawings.Path() +
                ": Read-only file system; nothing was changed\nvornexgen: the folder takes no "
                "new file: write the program file elsewhere with -o FILE; it names the drawings "
                "by their full paths, and I-Deas runs it from there\n");
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(written.out, "Wrote " + elsewhere.Path() + "/vornex.prg with 2 drawings.\n");
  EXPECT_EQ(ReadFile(elsewhere / "vornex.prg"), printed.out);
  EXPECT_NE(printed.out.find("K: N \"" + drawings.Path() + "/A1.asc\""), std::string::npos);
  EXPECT_EQ(ListNames(drawings.Path()), before);
  EXPECT_EQ(ListNames(elsewhere.Path()), (std::set<std::string>{"vornex.prg"}));
  EXPECT_EQ(umount(drawings.Path().c_str()), 0) << std::strerror(errno);  // for its removal
}

// The same for a user who may read the drawings' folder but not write it.
TEST(VornexgenTest, AFolderTheUserMayNotWriteIsWrittenForElsewhere) {
  VORNEX_REQUIRE_ROOT();
  TempDir drawings;
  TempDir elsewhere;
  WriteFile(drawings / "A1.asc", "drawing");
  // The drawings' folder stays root's: mode 0755 lets the unprivileged user list and enter it but
  // not add to it. The other folder is handed to that user, so the run with --output has a place
  // where it may write.
  ASSERT_EQ(chmod(drawings.Path().c_str(), 0755), 0);
  ASSERT_EQ(chown(elsewhere.Path().c_str(), testsupport::kNobodyId, testsupport::kNobodyId), 0);
  // A copy that nobody may run, wherever the build tree lies.
  TempDir bin;
  ASSERT_EQ(chmod(bin.Path().c_str(), 0755), 0);
  WriteFile(bin / "vornexgen", ReadFile(kProgram));
  ASSERT_EQ(chmod((bin / "vornexgen").c_str(), 0755), 0);
  RunOptions asNobody;
  asNobody.asNobody = true;

  const auto printed = RunProgram(bin / "vornexgen", {"--print", drawings.Path()}, "/", asNobody);
  const auto refused = RunProgram(bin / "vornexgen", {drawings.Path()}, "/", asNobody);
  // Uses the joined long form of the option, where the read-only test above uses the short one.
  // Given a folder, the program adds its usual file name, vornex.prg.
  const auto written = RunProgram(bin / "vornexgen",
                                  {"--output=" + elsewhere.Path(), drawings.Path()}, "/", asNobody);

  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("Permission denied"), std::string::npos) << refused.err;
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(ReadFile(elsewhere / "vornex.prg"), printed.out);
  EXPECT_EQ(ListNames(drawings.Path()), (std::set<std::string>{"A1.asc"}));
}

// Where -o may point, and what comes of each: "@OUT@" stands for a fresh folder of the test's,
// "@DWG@" for the drawings' folder; the program runs in @OUT@.
struct OutputCase {
  const char* label;
  std::vector<std::string> args;
  int exitCode;
  // An empty string means that no file is expected. The test then skips the checks on the new file
  // but still looks at everything else in both folders.
  const char* file;  ///< the program file's path, where one is written
  const char* said;  ///< standard output, or standard error where the run failed
};

class VornexgenOutputTest : public testing::TestWithParam<OutputCase> {};

// Sets up one folder with the possible targets (an old file, a link to it, a subfolder) and
// another with a single drawing, then runs from the first. After the run it checks the written
// file, then that nothing else in either folder changed, so a stray temporary file or a write
// through the link shows up.
TEST_P(VornexgenOutputTest, GoesWhereItIsSentOrSaysWhy) {
  const OutputCase& c = GetParam();
  TempDir out;
  TempDir drawings;
  WriteFile(drawings / "A1.asc", "drawing");
  WriteFile(out / "old.prg", "old program file");
  // Mode 0640 is unlike what a newly created file usually gets, so the later check can tell a kept
  // mode from a fresh one.
  ASSERT_EQ(chmod((out / "old.prg").c_str(), 0640), 0);
  testsupport::MakeDirectory(out / "sub");
  ASSERT_EQ(symlink("old.prg", (out / "link.prg").c_str()), 0);
  const auto fill = [&](const std::string& text) {
    return testsupport::Filled(text, {{"@OUT@", out.Path()}, {"@DWG@", drawings.Path()}});
  };
  std::vector<std::string> args;
  for (const auto& arg : c.args) args.push_back(fill(arg));

  const auto result = RunProgram(kProgram, args, out.Path());

  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_EQ(c.exitCode == 0 ? result.out : result.err, fill(c.said));
  if (*c.file != '\0') {
    const std::string file = fill(c.file);
    EXPECT_EQ(ReadFile(file), Block(drawings / "A1.asc") + testsupport::kTrailerText);
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    if (file == out / "old.prg") {
      EXPECT_EQ(status.st_mode & 07777, 0640u) << "its mode is kept";
    }
    if (file == out / "link.prg") {
      // The link needs lstat, since stat follows links and would report a regular file in either
      // case. If the program had written through the link, "link.prg" would still be a link here
      // and the old file's content would have changed, which the next check catches.
      struct stat link {};
      ASSERT_EQ(lstat(file.c_str(), &link), 0);
      EXPECT_TRUE(S_ISREG(link.st_mode)) << "the link is replaced, not followed";
    }
  }
  // Runs for all rows except the one whose target is the old file itself. Rows without an expected
  // file have an empty path, which also differs, so failed runs are held to this as well.
  if (fill(c.file) != out / "old.prg") {
    EXPECT_EQ(ReadFile(out / "old.prg"), "old program file");
  }
  std::set<std::string> names = ListNames(out.Path());
  // Takes away the names the setup or a row may have made; anything beyond these was left behind.
  // The message may read the first element because GoogleTest evaluates it only when the check
  // fails, and then the set is not empty.
  for (const char* name : {"old.prg", "link.prg", "sub", "vornex.prg", "new.prg"}) {
    names.erase(name);
  }
  EXPECT_TRUE(names.empty()) << "left behind: " << *names.begin();
  std::set<std::string> drawingsNow = ListNames(drawings.Path());
  if (fill(c.file) == drawings / "vornex.prg") {
    EXPECT_EQ(drawingsNow.erase("vornex.prg"), 1u);
  }
  EXPECT_EQ(drawingsNow, (std::set<std::string>{"A1.asc"}));
}

// The program runs in "@OUT@", so the bare "new.prg" must land there and not beside the drawings.
// A path that cannot be written gives status 1, while a command line that makes no sense gives 2
// with the hint about --help. In the last row -o has to come last: before the folder, it would
// take the folder as its file name.
INSTANTIATE_TEST_SUITE_P(
    Targets, VornexgenOutputTest,
    testing::Values(
        OutputCase{"AnExistingFileIsReplacedWholeWithItsMode",
                   {"-o", "@OUT@/old.prg", "@DWG@"},
                   0,
                   "@OUT@/old.prg",
                   "Wrote @OUT@/old.prg with 1 drawing.\n"},
        OutputCase{"ALinkIsReplacedNotFollowed",
                   {"-o", "@OUT@/link.prg", "@DWG@"},
                   0,
                   "@OUT@/link.prg",
                   "Wrote @OUT@/link.prg with 1 drawing.\n"},
        OutputCase{"ANewFile",
                   {"--output", "@OUT@/new.prg", "@DWG@"},
                   0,
                   "@OUT@/new.prg",
                   "Wrote @OUT@/new.prg with 1 drawing.\n"},
        OutputCase{"AFolderTakesVornexPrg",
                   {"-o@OUT@/sub", "@DWG@"},
                   0,
                   "@OUT@/sub/vornex.prg",
                   "Wrote @OUT@/sub/vornex.prg with 1 drawing.\n"},
        OutputCase{"ARelativePathIsTheCallersNotTheDrawings",
                   {"-o", "new.prg", "@DWG@"},
                   0,
                   "@OUT@/new.prg",
                   "Wrote @OUT@/new.prg with 1 drawing.\n"},
        OutputCase{"TheDrawingsOwnFolder",
                   {"-o", "@DWG@", "@DWG@"},
                   0,
                   "@DWG@/vornex.prg",
                   "Wrote @DWG@/vornex.prg with 1 drawing.\n"},
        OutputCase{"AFolderThatIsNotThere",
                   {"-o", "@OUT@/missing/new.prg", "@DWG@"},
                   1,
                   "",
                   "vornexgen: cannot create a new file in the directory @OUT@/missing: No such "
                   "file or directory; nothing was changed\n"},
        OutputCase{"WithPrint",
                   {"--print", "-o", "@OUT@/new.prg", "@DWG@"},
                   2,
                   "",
                   "vornexgen: --print and --output cannot be given together\nTry 'vornexgen "
                   "--help' for more information.\n"},
        OutputCase{"WithoutItsFile",
                   {"@DWG@", "-o"},
                   2,
                   "",
                   "vornexgen: option requires an argument -- 'o'\nTry 'vornexgen --help' for "
                   "more information.\n"}),
    [](const testing::TestParamInfo<OutputCase>& row) { return row.param.label; });

// Where the program file must never go: a drawing's name, and whatever is no regular file (made in
// the test's own folder: a device node with the numbers of /dev/null, never the real one). Each is
// refused before anything is written, and every entry of the folder stays as it was.
struct RefusedCase {
  const char* label;
  std::vector<std::string> args;  ///< "@DWG@" stands for the drawings' folder, where it runs
  int exitCode;
  std::string err;
  // Creating device nodes takes root's rights, so rows with this flag run only as root; the others
  // also run for an ordinary user.
  bool needsRoot = false;  ///< mknod
  bool printed = false;    ///< standard output holds what --print shows
};

// Every entry of a folder, with what would tell a change: its kind, device, size, content, inode
// and modification time.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const std::string& name : ListNames(folder)) {
    std::string path = folder;
    path.append("/").append(name);
    struct stat status {};
    // Describes a link itself and not its target, so a link swapped for a file would be seen even
    // where the target looks alike.
    if (lstat(path.c_str(), &status) != 0) continue;
    std::string state = std::to_string(status.st_mode);
    // The casts give the values one type, which a loop over a braced list needs in order to work
    // out its element type.
    for (const auto number :
         {status.st_rdev, static_cast<dev_t>(status.st_size), static_cast<dev_t>(status.st_ino),
          static_cast<dev_t>(status.st_mtim.tv_sec), static_cast<dev_t>(status.st_mtim.tv_nsec)}) {
      state += ' ';
      state += std::to_string(number);
    }
    // Only regular files are read. Opening a fifo for reading would wait for a writer that never
    // comes, and reading a device would tell nothing about the folder.
    if (S_ISREG(status.st_mode)) state.append(" ").append(ReadFile(path));
    entries[name] = state;
  }
  return entries;
}

class VornexgenRefusedTest : public testing::TestWithParam<RefusedCase> {};

// Puts one target of each refused kind into the drawings' folder and takes a snapshot, and the
// snapshot after the run must be equal. The usual vornex.prg is a fifo too, so that the default
// name and a folder given to -o meet the same refusal as a path spelled out.
TEST_P(VornexgenRefusedTest, NeverADrawingNorWhatIsNoFile) {
  const RefusedCase& c = GetParam();
  if (c.needsRoot) VORNEX_REQUIRE_ROOT();
  TempDir dwg;
  WriteFile(dwg / "1.asc", "drawing");
  WriteFile(dwg / "B2.asc", "drawing");
  ASSERT_EQ(mkfifo((dwg / "pipe.prg").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dwg / "vornex.prg").c_str(), 0644), 0);
  ASSERT_EQ(symlink("pipe.prg", (dwg / "link.prg").c_str()), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sockPath = dwg / "sock.prg";
  // The path must be shorter than the field, not equal to it, because strcpy also writes the
  // closing zero. A very long temporary folder path fails here instead of running past the end of
  // the address.
  ASSERT_LT(sockPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, sockPath.c_str());
  // Binding is what creates the socket's entry in the folder. The entry stays after the descriptor
  // is closed, so there is no need to keep it open during the run.
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(sock);
  // Without root the nodes are simply not made, and the rows that use them have already been
  // skipped above. The remaining rows name other targets and do not depend on them.
  if (geteuid() == 0) {
    ASSERT_EQ(mknod((dwg / "null.prg").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(mknod((dwg / "disk.prg").c_str(), S_IFBLK | 0600, makedev(7, 200)), 0);
  }
  const auto before = Snapshot(dwg.Path());
  std::vector<std::string> args;
  for (const auto& arg : c.args) args.push_back(testsupport::Filled(arg, {{"@DWG@", dwg.Path()}}));

  // The working directory is the drawings' folder, so the relative targets "X.ASC" and "pipe.prg"
  // point into it. The messages must still give the full path.
  const auto result = RunProgram(kProgram, args, dwg.Path());

  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.err, testsupport::Filled(c.err, {{"@DWG@", dwg.Path()}}));
  if (c.printed) {
    EXPECT_EQ(result.out, RunProgram(kProgram, {"--print", dwg.Path()}, "/").out);
    // Comparing with a second --print run alone would also pass if both printed nothing; this
    // makes sure that a real entry, with its full path, is in the output.
    EXPECT_NE(result.out.find("K: N \"" + dwg.Path() + "/1.asc\""), std::string::npos);
  } else {
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(Snapshot(dwg.Path()), before);
}

// This and the next constant are the parts that several messages share. Being std::string, they
// can be joined to the literal in front of them; two literals could not be added with a plus sign.
const std::string kDrawingsName =
    ": a name that ends in .asc is a drawing's, and the program file would replace the drawing "
    "or be listed as one; choose another name, such as vornex.prg; nothing was changed\n";
const std::string kOnlyAFile =
    ", not a regular file, and only a regular file is replaced; "
    "nothing was changed\n";

// The name is judged before the file's existence matters: "X.ASC" is not there, and its capitals
// do not help it. A folder given to -o is first completed to its vornex.prg and then checked. An
// empty name is a usage error with status 2. In the two last rows "-" means standard output, and
// so does not clash with --print as a real file name does.
INSTANTIATE_TEST_SUITE_P(
    Targets, VornexgenRefusedTest,
    testing::Values(
        RefusedCase{"AnExistingDrawing",
                    {"-o", "@DWG@/1.asc", "@DWG@"},
                    1,
                    "vornexgen: cannot write @DWG@/1.asc" + kDrawingsName},
        RefusedCase{"ANewDrawingInCapitals",
                    {"-o", "X.ASC", "@DWG@"},
                    1,
                    "vornexgen: cannot write @DWG@/X.ASC" + kDrawingsName},
        // FAT and SMB servers drop the dot: the file would be 1.asc there.
        RefusedCase{"ADrawingsNameWithATrailingDot",
                    {"--output=@DWG@/1.asc.", "@DWG@"},
                    1,
                    "vornexgen: cannot write @DWG@/1.asc." + kDrawingsName},
        RefusedCase{
            "ACharacterDevice",
            {"-o", "@DWG@/null.prg", "@DWG@"},
            1,
            "vornexgen: cannot write @DWG@/null.prg: it is a character special file" + kOnlyAFile,
            true},
        RefusedCase{
            "ABlockDevice",
            {"-o", "@DWG@/disk.prg", "@DWG@"},
            1,
            "vornexgen: cannot write @DWG@/disk.prg: it is a block special file" + kOnlyAFile,
            true},
        RefusedCase{"AFifo",
                    {"-o", "pipe.prg", "@DWG@"},
                    1,
                    "vornexgen: cannot write @DWG@/pipe.prg: it is a fifo" + kOnlyAFile},
        RefusedCase{"ASocket",
                    {"-o", "@DWG@/sock.prg", "@DWG@"},
                    1,
                    "vornexgen: cannot write @DWG@/sock.prg: it is a socket" + kOnlyAFile},
        RefusedCase{"ALinkToAFifo",
                    {"-o", "@DWG@/link.prg", "@DWG@"},
                    1,
                    "vornexgen: cannot write @DWG@/link.prg: it is a link to a fifo, not to a "
                    "regular file, and such a link is not replaced; nothing was changed\n"},
        RefusedCase{"AFolderWhoseVornexPrgIsAFifo",
                    {"-o", "@DWG@", "@DWG@"},
                    1,
                    "vornexgen: cannot write @DWG@/vornex.prg: it is a fifo" + kOnlyAFile},
        RefusedCase{"TheFoldersOwnVornexPrgAFifo",
                    {"@DWG@"},
                    1,
                    "vornexgen: cannot write @DWG@/vornex.prg: it is a fifo" + kOnlyAFile},
        RefusedCase{"AnEmptyName",
                    {"-o", "", "@DWG@"},
                    2,
                    "vornexgen: the file name given to --output is empty\nTry 'vornexgen --help' "
                    "for more information.\n"},
        RefusedCase{"AnEmptyLongOption",
                    {"--output=", "@DWG@"},
                    2,
                    "vornexgen: the file name given to --output is empty\nTry 'vornexgen --help' "
                    "for more information.\n"},
        RefusedCase{"ADashIsStandardOutput", {"-o", "-", "@DWG@"}, 0, "", false, true},
        RefusedCase{"ADashWithPrintToo", {"--print", "-o", "-", "@DWG@"}, 0, "", false, true}),
    [](const testing::TestParamInfo<RefusedCase>& row) { return row.param.label; });

// The program file inside the tree it lists, run again with the first one there: it is never a
// drawing of the tree, nor is its temporary file beside it, which stands there while the walk
// lists that folder.
TEST(VornexgenTest, TheFileWrittenInsideTheTreeIsNeverListed) {
  TempDir d;
  WriteFile(d / "A1.asc", "drawing");
  testsupport::MakeDirectory(d / "b");
  WriteFile(d / "b/B2.asc", "drawing");
  const std::vector<std::string> drawings{d / "A1.asc", d / "b/B2.asc"};

  // The first run creates the file inside the tree, and the second finds it there already. Both
  // must report 2 drawings from 2 folders, so neither the finished file nor the temporary one is
  // counted.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const auto written = RunProgram(kProgram, {"-r", "-o", d / "b/all.prg", d.Path()}, "/");
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(written.out, "Wrote " + d.Path() + "/b/all.prg with 2 drawings from 2 folders.\n");
    EXPECT_EQ(testsupport::ParseDrawingPaths(ReadFile(d / "b/all.prg")), drawings);

    // The same place with a drawing's ending is refused in both runs. Had the refused run left an
    // "all.asc" behind, the next walk would count it and the closing check of the folder would
    // show it.
    const auto refused = RunProgram(kProgram, {"-r", "-o", d / "b/all.asc", d.Path()}, "/");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "vornexgen: cannot write " + d.Path() + "/b/all.asc" + kDrawingsName);
  }
  EXPECT_EQ(ListNames(d / "b"), (std::set<std::string>{"B2.asc", "all.prg"}));
}

// Drawings found and none of them written, over a good old file: nothing is written, the old file
// keeps its bytes, the status is 1, and the message says how many names and folders, what to do,
// and names them. A folder or a tree without drawings still gets the notice. "@DIR@" stands for
// the folder.
struct FoundCase {
  const char* label;
  std::vector<std::string> args;     ///< before the folder
  // The trailing slash is what makes an empty folder; a folder above a file needs no entry of its
  // own, since the test creates it on the way.
  std::vector<std::string> entries;  ///< made below the folder; a name ending in '/' is a folder
  int exitCode;
  const char* english;  ///< the first line: of standard error where it failed, else of output
  const char* chinese;
  std::set<std::string> named;  ///< the rest of standard error, in any order, in English
  bool kept;                    ///< the old file keeps its bytes; else it is the notice
};

class VornexgenFoundTest : public testing::TestWithParam<FoundCase> {};

TEST_P(VornexgenFoundTest, WritesNothingWhereNoDrawingFoundCanBeWritten) {
  VORNEX_REQUIRE(testsupport::HasLocale("zh_CN.UTF-8"),
                 "the zh_CN.UTF-8 locale is missing (scripts/setup makes it)");
  const FoundCase& c = GetParam();
  // The first pair spells out its type, which lets the second be written with bare braces. Each
  // language gets a fresh folder, so the outcome of one run cannot carry over to the other.
  for (const auto& [lang, expected] : {std::pair{"C", c.english}, {"zh_CN.UTF-8", c.chinese}}) {
    TempDir dir;
    for (const std::string& entry : c.entries) {
      const std::string path = dir / entry;
      // For "sub/x.asc" the parent is "sub". For "empty/" the parent path is "empty" itself,
      // because the last part after the slash is empty, so this one call also makes the folders
      // that stay empty.
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      if (entry.back() != '/') WriteFile(path, "drawing");
    }
    WriteFile(dir / "vornex.prg", "old");
    const auto before = ListNames(dir.Path());
    std::vector<std::string> args = c.args;
    args.push_back(dir.Path());
    RunOptions options;
    options.lang = lang;

    const auto result = RunProgram(kProgram, args, "/", options);

    EXPECT_EQ(result.exitCode, c.exitCode) << lang << ": " << result.err;
    if (c.exitCode != 0) {
      EXPECT_EQ(result.out, "") << lang << ": nothing, also with --print";
    }
    // A failed run puts its main message first in standard error, a successful one in standard
    // output. Just that first line is compared in both languages; the lines that name the entries
    // are checked in English alone.
    const std::string& said = c.exitCode == 0 ? result.out : result.err;
    const std::string first = said.substr(0, said.find('\n'));
    EXPECT_EQ(first, testsupport::Filled(expected, {{"@DIR@", dir.Path()}})) << lang;
    if (std::string(lang) == "C") {
      std::set<std::string> rest;
      // Splits standard error at each newline. After a failure it starts one past the first line,
      // which was checked above; after a success it starts at 0, as nothing is expected there. The
      // lines go into a set because the order in which the entries are named is not fixed.
      for (std::size_t at = c.exitCode == 0 ? 0 : first.size() + 1, end;
           (end = result.err.find('\n', at)) != std::string::npos; at = end + 1) {
        rest.insert(result.err.substr(at, end - at));
      }
      EXPECT_EQ(rest, c.named);
    }
    EXPECT_EQ(ReadFile(dir / "vornex.prg"),
              c.kept ? "old" : testsupport::kNoticeText + testsupport::kTrailerText)
        << lang;
    EXPECT_EQ(ListNames(dir.Path()), before) << lang << ": an entry was added or removed";
  }
}

// A folder left out counts once, whatever it holds: the drawing two levels down under the second
// bad folder adds nothing to the "2 folders". A bad file in a good subfolder is named by its path
// below the start, "sub/x\x09y.asc". Finding no drawing at all is different from finding only
// unusable ones: then the run succeeds and the old file gives way to the notice. One entry is
// split after \x02 because the "d" that follows is a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Found, VornexgenFoundTest,
    testing::Values(
        FoundCase{"OnlyUnwritableNames",
                  {},
                  {"bad\".asc", "bad\t.asc", "notes.txt"},
                  1,
                  "vornexgen: cannot write @DIR@/vornex.prg: every drawing found was left out (2 "
                  "matching names), as a name holds a character that the program file cannot "
                  "carry; rename what is named below and run vornexgen again; nothing was changed",
                  "vornexgen: 无法写入 @DIR@/vornex.prg：找到的图纸都没有列入（2 个相符的名称），因"
                  "为名称中含有程序文件无法写入的字符；请把下面列出的改名后再次运行 vornexgen；没有"
                  "改动任何文件",
                  {"vornexgen: left out 'bad\".asc': its name holds a double quote, which the "
                   "program file cannot carry",
                   "vornexgen: left out 'bad\\x09.asc': its name holds a control character "
                   "(0x09), which the program file cannot carry"},
                  true},
        FoundCase{"OneUnwritableNameToStandardOutput",
                  {"--print"},
                  {"a\x01.asc"},
                  1,
                  "vornexgen: cannot write standard output: every drawing found was left out (1 "
                  "matching name), as a name holds a character that the program file cannot "
                  "carry; rename what is named below and run vornexgen again; nothing was changed",
                  "vornexgen: 无法写入 标准输出：找到的图纸都没有列入（1 个相符的名称），因为名称中"
                  "含有程序文件无法写入的字符；请把下面列出的改名后再次运行 vornexgen；没有改动任何"
                  "文件",
                  {"vornexgen: left out 'a\\x01.asc': its name holds a control character (0x01), "
                   "which the program file cannot carry"},
                  true},
        FoundCase{"ATreeWhoseDrawingsAreAllInFoldersLeftOut",
                  {"-r"},
                  {"notes.txt", "a\"b/A1.asc",
                   "c\x02"
                   "d/deeper/B1.asc",
                   "empty/"},
                  1,
                  "vornexgen: cannot write @DIR@/vornex.prg: every drawing found was left out (2 "
                  "folders and all they hold), as a name holds a character that the program file "
                  "cannot carry; rename what is named below and run vornexgen again; nothing was "
                  "changed",
                  "vornexgen: 无法写入 @DIR@/vornex.prg：找到的图纸都没有列入（2 个文件夹及其中的一"
                  "切），因为名称中含有程序文件无法写入的字符；请把下面列出的改名后再次运行 "
                  "vornexgen；没有改动任何文件",
                  {"vornexgen: left out the folder 'a\"b' and all it holds: its name holds a "
                   "double quote, which the program file cannot carry",
                   "vornexgen: left out the folder 'c\\x02d' and all it holds: its name holds a "
                   "control character (0x02), which the program file cannot carry"},
                  true},
        FoundCase{"ATreeOfANameAndAFolderLeftOut",
                  {"-r"},
                  {"sub/x\ty.asc", "q\"/A1.asc"},
                  1,
                  "vornexgen: cannot write @DIR@/vornex.prg: every drawing found was left out (1 "
                  "matching name, 1 folder and all it holds), as a name holds a character that "
                  "the program file cannot carry; rename what is named below and run vornexgen "
                  "again; nothing was changed",
                  "vornexgen: 无法写入 @DIR@/vornex.prg：找到的图纸都没有列入（1 个相符的名称，1 个"
                  "文件夹及其中的一切），因为名称中含有程序文件无法写入的字符；请把下面列出的改名后"
                  "再次运行 vornexgen；没有改动任何文件",
                  {"vornexgen: left out 'sub/x\\x09y.asc': its name holds a control character "
                   "(0x09), which the program file cannot carry",
                   "vornexgen: left out the folder 'q\"' and all it holds: its name holds a double "
                   "quote, which the program file cannot carry"},
                  true},
        FoundCase{"AnEmptyFolder",
                  {},
                  {},
                  0,
                  "Wrote @DIR@/vornex.prg with no drawings (no .asc files found).",
                  "已写入 @DIR@/vornex.prg，没有图纸（没有找到 .asc 文件）。",
                  {},
                  false},
        FoundCase{"ATreeWithoutDrawings",
                  {"-r"},
                  {"a/notes.txt", "b/"},
                  0,
                  "Wrote @DIR@/vornex.prg with no drawings (no .asc files found in the folder or "
                  "below it).",
                  "已写入 @DIR@/vornex.prg，没有图纸（文件夹及其子文件夹中都没有找到 .asc 文件）。",
                  {},
                  false}),
    [](const testing::TestParamInfo<FoundCase>& row) { return row.param.label; });

// A folder that takes no new file, as the user runs it: the folder is blamed, not an old file it
// holds that the user may not replace either, and -o is named as the way. "@DIR@" stands for the
// drawings' folder.
struct NoFileHereCase {
  const char* label;
  // With a read-only mount the program runs as root; otherwise it runs as an unprivileged user.
  // Each way has its own system error, "Read-only file system" or "Permission denied", while the
  // advice on the second line is the same.
  bool readOnlyMount;       ///< else a folder of root's, 0755, and the program run as nobody
  const char* oldFileMode;  ///< an old vornex.prg of root's, with this mode; "" for none
  std::vector<std::string> args;
  const char* lang;
  const char* err;
};

class VornexgenNoFileHereTest : public testing::TestWithParam<NoFileHereCase> {};

// Prepares the drawings, copies the program with its Chinese catalog to where any user can read
// it, and only then closes the folder, by a mount or by a change of user. The run must fail with
// both message lines, print nothing on standard output and leave the entries and the old file's
// bytes as they were.
TEST_P(VornexgenNoFileHereTest, SaysTheFolderTakesNoFileAndNamesOutput) {
  VORNEX_REQUIRE_ROOT();
  const NoFileHereCase& c = GetParam();
  if (*c.lang != '\0') {
    VORNEX_REQUIRE(testsupport::HasLocale(c.lang),
                   "the locale is missing (scripts/setup makes it)");
  }
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  testsupport::MakeDirectory(dir / "sub");
  WriteFile(dir / "sub" + "/B2.asc", "drawing");
  if (*c.oldFileMode != '\0') {
    WriteFile(dir / "vornex.prg", "old");
    // The mode is text in octal, so the base 8 is essential: "644" becomes 0644, which is 420 in
    // decimal. Read in base 10 it would set quite different bits.
    ASSERT_EQ(chmod((dir / "vornex.prg").c_str(), std::stoi(c.oldFileMode, nullptr, 8)), 0);
  }
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  RunOptions options;
  options.lang = c.lang;
  // A copy that nobody may run, wherever the build tree lies, with its catalog where it looks.
  TempDir prefix;
  const std::string catalog = "/share/locale/zh_CN/LC_MESSAGES";
  // Goes from the program's folder up one level and down to the catalog: for a program at
  // /x/bin/vornexgen this is /x/bin/../share/locale/zh_CN/LC_MESSAGES. The copy below keeps the
  // same layout of bin beside share, so that the copied program finds its texts by the same
  // relative way.
  const std::string built = kProgram.substr(0, kProgram.rfind('/')) + "/.." + catalog;
  for (const char* folder : {"/bin", "/share", "/share/locale", "/share/locale/zh_CN",
                             "/share/locale/zh_CN/LC_MESSAGES"}) {
    testsupport::MakeDirectory(prefix.Path() + folder);
  }
  WriteFile(prefix.Path() + catalog + "/vornexgen.mo", ReadFile(built + "/vornexgen.mo"));
  WriteFile(prefix.Path() + "/bin/vornexgen", ReadFile(kProgram));
  ASSERT_EQ(chmod((prefix.Path() + "/bin/vornexgen").c_str(), 0755), 0);
  ASSERT_EQ(chmod(prefix.Path().c_str(), 0755), 0);
  // This has to follow all the writing above, as nothing can be added to the folder afterwards.
  // The prefix is a folder of its own and is not affected by the mount.
  if (c.readOnlyMount) {
    ASSERT_TRUE(testsupport::MountReadOnly(dir.Path())) << std::strerror(errno);
  } else {
    options.asNobody = true;
  }
  const auto before = ListNames(dir.Path());
  std::vector<std::string> args;
  for (const auto& arg : c.args) args.push_back(testsupport::Filled(arg, {{"@DIR@", dir.Path()}}));

  const auto result = RunProgram(prefix.Path() + "/bin/vornexgen", args, "/", options);

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, testsupport::Filled(c.err, {{"@DIR@", dir.Path()}}));
  EXPECT_EQ(ListNames(dir.Path()), before);
  if (*c.oldFileMode != '\0') {
    EXPECT_EQ(ReadFile(dir / "vornex.prg"), "old");
  }
  if (c.readOnlyMount) {
    EXPECT_EQ(umount(dir.Path().c_str()), 0) << std::strerror(errno);  // for its removal
  }
}

// Five rows expect this same text: with or without -r, and with no old file, one the user may not
// write or one the user may write. The folder is the reason given in each, never the old file.
const char kNoRight[] =
    "vornexgen: cannot create a new file in the directory @DIR@: Permission denied; nothing was "
    "changed\n"
    "vornexgen: the folder takes no new file: write the program file elsewhere with -o FILE; it "
    "names the drawings by their full paths, and I-Deas runs it from there\n";

INSTANTIATE_TEST_SUITE_P(
    Folders, VornexgenNoFileHereTest,
    testing::Values(
        NoFileHereCase{"NoRightToTheFolder", false, "", {"@DIR@"}, "", kNoRight},
        NoFileHereCase{"NoRightToTheFolderForATree", false, "", {"-r", "@DIR@"}, "", kNoRight},
        NoFileHereCase{"NorToItsOldFile", false, "644", {"@DIR@"}, "", kNoRight},
        NoFileHereCase{"NorToItsOldFileForATree", false, "644", {"-r", "@DIR@"}, "", kNoRight},
        // The old file's own right is not the point where the folder would not take the new one.
        NoFileHereCase{"WithAnOldFileItMayWrite", false, "666", {"@DIR@"}, "", kNoRight},
        NoFileHereCase{"ReadOnlyMediumWithAnOldFile",
                       true,
                       "644",
                       {"-r", "@DIR@"},
                       "",
                       "vornexgen: cannot create a new file in the directory @DIR@: Read-only "
                       "file system; nothing was changed\n"
                       "vornexgen: the folder takes no new file: write the program file "
                       "elsewhere with -o FILE; it names the drawings by their full paths, and "
                       "I-Deas runs it from there\n"},
        NoFileHereCase{"InChinese",
                       false,
                       "644",
                       {"-r", "@DIR@"},
                       "zh_CN.UTF-8",
                       "vornexgen: 无法在目录 @DIR@ 中新建文件：权限不够；没有改动任何文件\n"
                       "vornexgen: 这个文件夹中不能新建文件：请用 -o 文件 把程序文件写到别处；"
                       "文件中的图纸都是完整路径，I-Deas 从那里运行即可\n"}),
    [](const testing::TestParamInfo<NoFileHereCase>& row) { return row.param.label; });

// A folder that is not there is a failed run with status 1 and not a usage error with 2: the
// command line itself was in order, and no hint about --help follows.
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
  // Only the start is given, since the help goes on after its first line. An empty string has a
  // stricter meaning: standard output must then be empty.
  std::string outStart;
  std::string err;
  bool writesFile = false;
};

class VornexgenUsageTest : public testing::TestWithParam<UsageCase> {};

// Runs inside an empty folder, so "." in a row stands for that folder, and a file written by a run
// that should only answer or refuse would be found there.
TEST_P(VornexgenUsageTest, AnswersAsGnuToolsDo) {
  TempDir dir;
  const UsageCase& c = GetParam();

  const auto result = RunProgram(kProgram, c.args, dir.Path());

  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart);
  // Needed because comparing the first zero characters passes for any output; without it, an error
  // row would not notice text on standard output.
  if (c.outStart.empty()) {
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(testsupport::ListNames(dir.Path()).count("vornex.prg"), c.writesFile ? 1u : 0u);
}

const std::string kTryHelp = "Try 'vornexgen --help' for more information.\n";

// Long options may be shortened as long as they stay unambiguous, as getopt_long allows: "--hel"
// and "--v" are enough. Help is answered even after a folder was named, and nothing is written
// then. Of all the rows only the last, where "--" is followed by the folder, produces a file.
INSTANTIATE_TEST_SUITE_P(
    Options, VornexgenUsageTest,
    testing::Values(
        UsageCase{"Help",
                  {"--help"},
                  0,
                  "Usage: vornexgen [-r] [--print | -o FILE] [--long-names] [DIRECTORY]\n",
                  ""},
        UsageCase{"HelpWinsOverADirectory", {".", "--help"}, 0, "Usage: vornexgen", ""},
        UsageCase{"Version", {"--version"}, 0, "vornexgen (vornex) 1.0.0.1\n", ""},
        UsageCase{"AbbreviatedHelp",
                  {"--hel"},
                  0,
                  "Usage: vornexgen [-r] [--print | -o FILE] [--long-names] [DIRECTORY]\n",
                  ""},
        UsageCase{"AbbreviatedVersion", {"--v"}, 0, "vornexgen (vornex) 1.0.0.1\n", ""},
        UsageCase{"HelpWithAnArgument",
                  {"--help=all"},
                  2,
                  "",
                  "vornexgen: option '--help' doesn't allow an argument\n" + kTryHelp},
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

// What vornexgen prints may have nowhere to go; the exit status and standard error say so.
struct BrokenOutputCase {
  const char* label;
  std::vector<std::string> args;  ///< "@DIR@" stands for the drawings' directory
  Output out;
  // The test turns -1 into the expectation that SIGPIPE ended the process; for other values it
  // expects that no signal did.
  int exitCode;     ///< -1: ended by SIGPIPE, as cat is
  std::string err;  ///< "@DIR@" likewise
  bool writesFile;
};

class VornexgenBrokenOutputTest : public testing::TestWithParam<BrokenOutputCase> {};

// Also used by the language tests further down, for arguments and expected texts alike.
std::string WithDirectory(const std::string& text, const std::string& directory) {
  return testsupport::Filled(text, {{"@DIR@", directory}});
}

// The status must tell whether the program file exists although the message was lost. Status 3
// goes with a complete file in the folder. Where only help, the version or the printed text was
// wanted there is no file, and the end is status 1 or the signal.
TEST_P(VornexgenBrokenOutputTest, FailsWithAMessageThatTellsWhetherTheFileWasWritten) {
  const BrokenOutputCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  std::vector<std::string> args;
  for (const auto& arg : c.args) args.push_back(WithDirectory(arg, dir.Path()));
  RunOptions options;
  options.out = c.out;

  const auto result = RunProgram(kProgram, args, "/", options);

  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.signal, c.exitCode == -1 ? SIGPIPE : 0);
  EXPECT_EQ(result.err, WithDirectory(c.err, dir.Path()));
  if (c.writesFile) {
    EXPECT_EQ(ReadFile(dir / "vornex.prg"), Block(dir / "A1.asc") + testsupport::kTrailerText);
  } else {
    EXPECT_EQ(ListNames(dir.Path()).count("vornex.prg"), 0u);
  }
}

const char kFullError[] = "vornexgen: write error: No space left on device";
const char kClosedError[] = "vornexgen: write error: Bad file descriptor";
// Begins with a semicolon because it continues one of the two error texts above. Together they
// read "vornexgen: write error: No space left on device; ", then the file's path and "was written
// all the same".
const char kWrittenAllTheSame[] = "; @DIR@/vornex.prg was written all the same\n";

// A pipe without a reader has two outcomes. When the program file has been written, the run must
// survive to report it, with "Broken pipe" and status 3. With --print the output is all there is,
// so the process ends by SIGPIPE without a message, as a filter in a shell pipeline does.
INSTANTIATE_TEST_SUITE_P(
    Outputs, VornexgenBrokenOutputTest,
    testing::Values(
        BrokenOutputCase{"HelpIntoAFullOutput",
                         {"--help"},
                         Output::kFull,
                         1,
                         std::string(kFullError) + "\n",
                         false},
        BrokenOutputCase{"HelpIntoAClosedOutput",
                         {"--help"},
                         Output::kClosed,
                         1,
                         std::string(kClosedError) + "\n",
                         false},
        BrokenOutputCase{"VersionIntoAFullOutput",
                         {"--version"},
                         Output::kFull,
                         1,
                         std::string(kFullError) + "\n",
                         false},
        BrokenOutputCase{"VersionIntoAClosedOutput",
                         {"--version"},
                         Output::kClosed,
                         1,
                         std::string(kClosedError) + "\n",
                         false},
        BrokenOutputCase{"RunIntoAFullOutput",
                         {"@DIR@"},
                         Output::kFull,
                         3,
                         kFullError + std::string(kWrittenAllTheSame),
                         true},
        BrokenOutputCase{"RunIntoAClosedOutput",
                         {"@DIR@"},
                         Output::kClosed,
                         3,
                         kClosedError + std::string(kWrittenAllTheSame),
                         true},
        BrokenOutputCase{"RunIntoAPipeNobodyReads",
                         {"@DIR@"},
                         Output::kBrokenPipe,
                         3,
                         "vornexgen: write error: Broken pipe" + std::string(kWrittenAllTheSame),
                         true},
        BrokenOutputCase{
            "PrintIntoAPipeNobodyReads", {"--print", "@DIR@"}, Output::kBrokenPipe, -1, "", false}),
    [](const testing::TestParamInfo<BrokenOutputCase>& row) { return row.param.label; });

TEST(VornexgenTest, WithEveryStandardDescriptorClosedTheFileIsStillExact) {
  // The new file must not take descriptor 1 or 2, where the report would land in it.
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  // The name that cannot be written gives the program something to say on standard error as well,
  // so both closed streams are put to the test.
  WriteFile(dir / "bad\".asc", "drawing");
  // A newly opened file gets the lowest free descriptor. With 0, 1 and 2 all closed, the first
  // files the program opens would take these numbers, and text meant for the user could end up
  // inside the program file. The exact comparison below would show a single extra byte.
  RunOptions closed;
  closed.inputClosed = true;
  closed.out = Output::kClosed;
  closed.err = Output::kClosed;

  const auto result = RunProgram(kProgram, {dir.Path()}, "/", closed);

  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(ReadFile(dir / "vornex.prg"), Block(dir / "A1.asc") + testsupport::kTrailerText);
}

// A left-out name and a warning are part of the report: lost on the way, the user would not know.
TEST(VornexgenTest, WhatCannotBeSaidOnStandardErrorIsAFailureToReport) {
  // The first name causes a left-out message, the second a warning, and each meets a full output
  // and a pipe nobody reads, which makes four runs. In all of them the drawing is written and the
  // summary still arrives on standard output, so status 3 alone tells that something was lost. The
  // signal must be 0, as a broken pipe may not end the run here.
  for (const char* name : {"bad\".asc", "with space.asc"}) {
    for (const Output err : {Output::kFull, Output::kBrokenPipe}) {
      SCOPED_TRACE(std::string(name) + (err == Output::kFull ? ", a full output" : ", a pipe"));
      TempDir dir;
      WriteFile(dir / "A1.asc", "drawing");
      WriteFile(dir / name, "drawing");
      RunOptions options;
      options.err = err;

      const auto result = RunProgram(kProgram, {dir.Path()}, "/", options);

      EXPECT_EQ(result.exitCode, 3);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.out.substr(0, 6), "Wrote ");
    }
  }
}

// What vornexgen says, in English under LANG=C and in Chinese under zh_CN.UTF-8.
struct LanguageCase {
  const char* label;
  std::vector<std::string> args;  ///< "@DIR@" stands for the drawings' directory
  int exitCode;
  std::string english;  ///< the start of standard output, or of standard error where that is empty
  std::string chinese;
  Output out = Output::kPipe;
};

class VornexgenLanguageTest : public testing::TestWithParam<LanguageCase> {};

// Runs each row once per language and compares just the start of what was said, so that a row can
// stop before the system's own reason, whose wording is not the program's.
TEST_P(VornexgenLanguageTest, SpeaksTheLocalesLanguage) {
  VORNEX_REQUIRE(testsupport::HasLocale("zh_CN.UTF-8"),
                 "the zh_CN.UTF-8 locale is missing (scripts/setup makes it)");
  const LanguageCase& c = GetParam();
  for (const auto& [lang, expected] : {std::pair{"C", c.english}, {"zh_CN.UTF-8", c.chinese}}) {
    TempDir dir;
    WriteFile(dir / "A1.asc", "drawing");
    std::vector<std::string> args;
    for (const auto& arg : c.args) args.push_back(WithDirectory(arg, dir.Path()));
    RunOptions options;
    options.lang = lang;
    options.out = c.out;

    const auto result = RunProgram(kProgram, args, "/", options);

    EXPECT_EQ(result.exitCode, c.exitCode) << lang;
    // A run that has something on standard output is judged by that; otherwise its error text
    // counts. This saves the rows from having to say which stream they mean.
    const std::string& said = result.out.empty() ? result.err : result.out;
    EXPECT_EQ(said.substr(0, WithDirectory(expected, dir.Path()).size()),
              WithDirectory(expected, dir.Path()))
        << lang;
  }
}

// The rows cover the places a message can come from: the summary, a failure with a system reason,
// the option parser, a failed print and the help. For the unknown option the second line is
// included up to the command, to show that the hint is translated too.
INSTANTIATE_TEST_SUITE_P(
    Runs, VornexgenLanguageTest,
    testing::Values(
        LanguageCase{"Written",
                     {"@DIR@"},
                     0,
                     "Wrote @DIR@/vornex.prg with 1 drawing.\n",
                     "已写入 @DIR@/vornex.prg，共 1 张图纸。\n"},
        LanguageCase{"MissingDirectory",
                     {"@DIR@/missing"},
                     1,
                     "vornexgen: cannot enter the directory '@DIR@/missing': ",
                     "vornexgen: 无法进入目录“@DIR@/missing”："},
        LanguageCase{"UnknownOption",
                     {"--bogus"},
                     2,
                     "vornexgen: unrecognized option '--bogus'\nTry 'vornexgen --help'",
                     "vornexgen: 无法识别的选项“--bogus”\n请尝试执行“vornexgen --help”"},
        LanguageCase{"PrintToAClosedOutput",
                     {"--print", "@DIR@"},
                     1,
                     "vornexgen: cannot write standard output: ",
                     "vornexgen: 无法写入标准输出：",
                     Output::kClosed},
        LanguageCase{"Help",
                     {"--help"},
                     0,
                     "Usage: vornexgen [-r] [--print | -o FILE] [--long-names] [DIRECTORY]\n",
                     "用法：vornexgen [-r] [--print | -o 文件] [--long-names] [目录]\n"}),
    [](const testing::TestParamInfo<LanguageCase>& row) { return row.param.label; });

TEST(VornexgenTest, WarnsOfEveryPathIDeasDoesNotTakeAndWritesItAllTheSame) {
  TempDir parent;
  const std::string dir = parent / "my drawings";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  WriteFile(dir + "/A1.asc", "drawing");
  WriteFile(dir + "/\xE5\x9B\xBE.asc", "drawing");  // a Chinese name
  // With these 22 there are 24 drawings, of which 23 have a name to warn about: the 22 with a
  // space and the Chinese one. Twenty warnings are given by name and the remaining 3 are counted
  // in one line.
  for (int i = 0; i < 22; ++i) WriteFile(dir + "/side " + std::to_string(i) + ".asc", "drawing");

  const auto result = RunProgram(kProgram, {dir}, "/");

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Wrote " + dir + "/vornex.prg with 24 drawings.\n");
  const std::string warning = "vornexgen: warning: ";
  const std::string beyond =
      " holds a space or a character beyond printable ASCII; I-Deas does "
      "not accept it\n";
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // folder's path comes first. Its space is reported once there and not again for each drawing,
  // which is why "A1.asc" must not appear in the warnings at all.
  EXPECT_EQ(result.err.rfind(warning + "the folder's path " + dir + beyond, 0), 0u) << result.err;
  std::size_t names = 0;
  for (std::size_t at = 0; (at = result.err.find(warning + "the name '", at)) != std::string::npos;
       ++at) {
    ++names;
  }
  EXPECT_EQ(names, 20u) << result.err;
  // The Chinese characters are printable and are shown as they are, unlike the control characters
  // and stray bytes of the earlier test, which come out escaped. The name must also be one of the
  // twenty that are listed.
  EXPECT_NE(result.err.find(warning + "the name '\xE5\x9B\xBE.asc'" + beyond), std::string::npos);
  EXPECT_NE(result.err.find(warning + "3 more names hold such characters\n"), std::string::npos);
  EXPECT_EQ(result.err.find("A1.asc"), std::string::npos);
  const auto paths = testsupport::ParseDrawingPaths(ReadFile(dir + "/vornex.prg"));
  EXPECT_EQ(paths.size(), 24u);
}

TEST(VornexgenTest, PrintWritesTheFilesBytesToStandardOutputAndChangesNothing) {
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  WriteFile(dir / "bad\".asc", "drawing");
  WriteFile(dir / "side view.asc", "drawing");
  const auto before = ListNames(dir.Path());

  // Printing comes first, so that the folder can be shown to be unchanged before the real run adds
  // its file. That second run then supplies both the expected bytes and the expected messages.
  const auto printed = RunProgram(kProgram, {"--print", dir.Path()}, "/");

  EXPECT_EQ(printed.exitCode, 0);
  EXPECT_EQ(ListNames(dir.Path()), before);
  const auto written = RunProgram(kProgram, {dir.Path()}, "/");
  ASSERT_EQ(written.exitCode, 0);
  EXPECT_EQ(printed.out, ReadFile(dir / "vornex.prg"));
  EXPECT_EQ(printed.err, written.err) << "the same names left out, the same warnings";
  EXPECT_NE(printed.err.find("left out 'bad\".asc'"), std::string::npos);
  EXPECT_NE(printed.err.find("warning: the name 'side view.asc'"), std::string::npos);
}

TEST(VornexgenTest, PrintIntoAFullOutputIsAFailure) {
  TempDir dir;
  WriteFile(dir / "A1.asc", "drawing");
  RunOptions full;
  full.out = Output::kFull;

  const auto result = RunProgram(kProgram, {"--print", dir.Path()}, "/", full);

  // Here standard output carries the program file itself and not a report about it. Losing it is
  // therefore a plain failure with status 1, not the 3 of a written file with a lost message.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "vornexgen: cannot write standard output: No space left on device; nothing was "
            "changed\n");
  EXPECT_EQ(ListNames(dir.Path()).count("vornex.prg"), 0u);
}

// A signal that ends vornexgen while it writes leaves the old file and no temporary file behind,
// and the process dies of that signal (a shell shows 128 + N).
class VornexgenSignalTest : public testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    // The folder is made once for the whole suite and shared by all its runs, since creating this
    // many files for each signal would take too long. That is also why each run must leave the
    // folder as it found it.
    s_dir = new TempDir;
    // Enough drawings that writing them takes far longer than delivering a signal.
    for (int i = 0; i < 200000; ++i) {
      const std::string name = *s_dir / ("drawing-" + std::to_string(i) + ".asc");
      // The files stay empty, as the test needs many names and no content. O_EXCL makes a leftover
      // or doubled name an error at once.
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      ASSERT_GE(fd, 0) << name;
      close(fd);
    }
  }
  static void TearDownTestSuite() {
    // Deleting by hand is needed for the folder to be cleaned up: it hangs on a static pointer,
    // and no destructor would run for it otherwise.
    delete s_dir;
    s_dir = nullptr;
  }
  static TempDir* s_dir;
};

TempDir* VornexgenSignalTest::s_dir = nullptr;

// Runs vornexgen with `args` and sends it `signalNumber` the moment its temporary file appears in
// `folder`; then `oldFile` there must hold what it held, and `folder` nothing else new.
void KillWhileWriting(int signalNumber, const std::string& folder, const std::string& oldFile,
                      const std::vector<std::string>& args) {
  WriteFile(oldFile, "the user's old file");
  const auto before = ListNames(folder);

  // Told by the file system the moment the temporary file appears.
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
  // execv wants pointers to char that are not const but does not change the strings. The pointers
  // lead into kProgram and `args`, which both outlive the call, and the list has to end with a
  // null pointer. It is built before the fork, so the child has no memory to allocate.
  std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit noCore{0, 0};  // SIGQUIT would leave a core file in the directory
    const int devNull = open("/dev/null", O_RDWR);
    // The child sends both output streams to /dev/null, so they neither mix with the test's own
    // output nor block. It leaves with _exit, which skips the parent's exit handlers and unwritten
    // buffers that the fork copied; 126 and 127 tell a failed preparation from a failed exec.
    if (setrlimit(RLIMIT_CORE, &noCore) != 0 || devNull < 0 || dup2(devNull, 1) < 0 ||
        dup2(devNull, 2) < 0) {
      _exit(126);
    }
    execv(kProgram.c_str(), argv.data());
    _exit(127);
  }
  std::string created;
  // Each event starts with a fixed struct, and the buffer is read through a pointer to that type,
  // so it needs the struct's alignment, which a plain char array does not promise.
  alignas(inotify_event) char events[4096];
  while (created.find(".tmp") == std::string::npos) {
    const ssize_t got = read(watch, events, sizeof events);
    ASSERT_GT(got, 0);
    // One read may bring several events of different lengths, one after the other. Each takes the
    // struct plus `len` bytes for the padded name: with a struct of 16 bytes and a `len` of 32,
    // the next event begins 48 bytes further on. Events for other names are passed over until one
    // contains ".tmp".
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len > 0) created = event->name;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ASSERT_EQ(kill(pid, signalNumber), 0);
  close(watch);

  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The process must have died of the signal itself; cleaning up and then leaving with an ordinary
  // status would not do. This also catches a run that finished before the signal arrived, which
  // would prove nothing about being interrupted.
  ASSERT_TRUE(WIFSIGNALED(status)) << "ended before the signal came, with status " << status;
  EXPECT_EQ(WTERMSIG(status), signalNumber);
  EXPECT_EQ(ReadFile(oldFile), "the user's old file");
  // Compared with the listing from before the start, this shows that the temporary file is gone
  // and that the program added nothing else.
  EXPECT_EQ(ListNames(folder), before) << created << " was left behind";
}

// The drawings' folder is also the target here, so the watched folder holds the 200000 drawings
// and the old file side by side.
TEST_P(VornexgenSignalTest, LeavesTheOldFileAndNoTemporary) {
  KillWhileWriting(GetParam(), s_dir->Path(), *s_dir / "vornex.prg", {s_dir->Path()});
}

// The same where the file goes elsewhere (-o), by its absolute path.
TEST_P(VornexgenSignalTest, LeavesTheOldFileAndNoTemporaryWhereItWasSent) {
  TempDir elsewhere;
  // Only the target folder is watched, so the test also shows that the temporary file is created
  // beside the target and not among the drawings. Were it made elsewhere, the helper would never
  // see it.
  KillWhileWriting(GetParam(), elsewhere.Path(), elsewhere / "batch.prg",
                   {"-o", elsewhere / "batch.prg", s_dir->Path()});
}

// Each signal runs both tests above. SIGPIPE is sent like the others here, by kill and not by a
// broken pipe, and has to be cleaned up after in the same way.
INSTANTIATE_TEST_SUITE_P(Signals, VornexgenSignalTest,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE),
                         [](const testing::TestParamInfo<int>& row) {
                           // The function gives the name without its prefix, such as "INT", so the
                           // prefix is added to get "SIGINT". The result holds only letters and so
                           // is valid as a test name.
                           return std::string("SIG") + sigabbrev_np(row.param);
                         });

}  // namespace
