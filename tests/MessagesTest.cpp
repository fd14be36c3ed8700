// vornexgen's messages for each way a generation can end, in both its languages: each says its
// own step, names what it must, and has its Chinese text in the catalog the build compiled (the
// one Windows takes its string table from, too).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/Messages.h"
#include "cli/Translate.h"
#include "support/TestSupport.h"

namespace {

using programfile::Step;

// Checks the lines that vornexgen prints about a finished or failed run by filling in a Report by
// hand and comparing the text with one expected string per language. No drawing is read and no
// file written, so paths, reasons and counts are made up. Each helper that asks for a line first
// sets the locale in the environment and then calls SetUpLanguage, in that order, so that the
// choice of language follows the variables just set. That environment belongs to the whole process
// and is not put back, so each request sets it again. LANGUAGE is removed because GNU gettext lets
// it outrank LC_ALL.
std::string Said(const char* lang, const programfile::Report& report, bool warning) {
  setenv("LC_ALL", lang, 1);
  unsetenv("LANGUAGE");
  cli::SetUpLanguage();
  return warning ? cli::OldFileAsideLine(report) : cli::FailureLine(report, "/drawings/vornex.prg");
}

// One row of the table: what the report is given, and the exact line expected in each language.
// The members after `chinese` have defaults, so most rows stop there; values go by position, so a
// row that needs `names` or `folders` must also give `target`, as {}.
struct MessageCase {
  // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* label;
  Step step;
  bool aside;    ///< the report names an old file set aside
  bool warning;  ///< the line is the warning of a written file, not the failure's
  // Compared whole, punctuation included. An empty string means that no line is to be said, as for
  // a warning when no old file was set aside.
  const char* english;
  const char* chinese;
  platform::TargetKind target = {};  ///< for kOutputNotAFile
  std::size_t names = 0;             ///< left out, for kNothingWritable
  std::size_t folders = 0;           ///< left out for their names
};

// A report's list of what was left out: `names` matching names, then `folders` subfolders; all
// kept where they fit, all counted.
void LeaveOut(programfile::Report& report, std::size_t names, std::size_t folders) {
  // A double quote stands in each name as the character that cannot be carried, and is also given
  // apart as the culprit. The index keeps the names distinct: two names give q"0.asc and q"1.asc.
  for (std::size_t i = 0; i < names; ++i) {
    report.leftOut.Add({"q\"" + std::to_string(i) + ".asc", '"'});
  }
  for (std::size_t i = 0; i < folders; ++i) {
    // The closing `true` is what sets a folder's entry apart from a name's, which leaves it at its
    // default. The list holds both kinds, so without it the folders would pass for drawings.
    report.leftOut.Add({"f\"" + std::to_string(i), '"', false, true});
  }
  // Set, not added to: a second call on the same report would forget the folders of the first.
  // Whoever adds folders to the list afterwards must raise this count too, as LeftOutLinesTest
  // does. With no folders asked for it is simply 0.
  report.leftOutFolders = folders;
}

class MessagesTest : public testing::TestWithParam<MessageCase> {};

// Fills the report with everything that a message might name, whatever the step, and lets the
// row's step pick what is said. A line that took the wrong detail would then show it in the
// comparison.
TEST_P(MessagesTest, EachSaysItsStepInBothLanguages) {
  // Comes first because without this locale the Chinese line could not be had, and the failure
  // would look like a translation missing from the catalog.
  VORNEX_REQUIRE(testsupport::HasLocale("zh_CN.UTF-8"),
                 "the zh_CN.UTF-8 locale is missing (scripts/setup makes it)");
  const MessageCase& c = GetParam();
  programfile::Report report;
  // Appears alone in the messages about listing a directory or walking a tree, and in front of
  // `failedFolder` where a folder below it is unreadable: /drawings and share/P1 give
  // /drawings/share/P1.
  report.directory = "/drawings";
  report.path = "/drawings/vornex.prg";
  report.failedStep = c.step;
  // A marker in place of a system's own words, which differ between platforms and languages. It
  // differs from the WHY used below, so that RestoreOldFile, which tells both errors, shows which
  // one landed where.
  report.error.reason = "REASON";
  report.failedFolder = "share/P1";
  report.target = c.target;
  // Called for each row; with both counts at 0 it adds nothing.
  LeaveOut(report, c.names, c.folders);
  // Otherwise both members stay as a new report has them, which is how NothingLeftAside expects an
  // empty warning.
  if (c.aside) {
    report.oldFileAside = "/drawings/vornex.prg.AbC123.tmp";
    report.asideError.reason = "WHY";
  }

  // Both languages are asked of the same report, so any difference comes from the language alone.
  // These are EXPECTs, so a wrong English line does not hide a wrong Chinese one.
  EXPECT_EQ(Said("C.UTF-8", report, c.warning), c.english);
  EXPECT_EQ(Said("zh_CN.UTF-8", report, c.warning), c.chinese);
}

// The pair in braces at the end of a row is the target: its kind, then whether it was reached
// through a link. {kSocket, true} thus gives "a link to a socket", while {kCharacterDevice, false}
// gives "a character special file". The kNothingWritable rows end in two counts, chosen for
// singular, plural and absent: 1 and 32 give "1 matching name, 32 folders and all they hold",
// while 0 and 1 give only "1 folder and all it holds".
INSTANTIATE_TEST_SUITE_P(
    Steps, MessagesTest,
    testing::Values(
        MessageCase{"KeepAttributes", Step::kKeepAttributes, false, false,
                    "cannot give the new version of /drawings/vornex.prg the old one's attributes "
                    "(hidden, system): REASON; nothing was changed",
                    "新文件无法保留 /drawings/vornex.prg 原有的属性（隐藏、系统）：REASON；"
                    "没有改动任何文件"},
        MessageCase{"ReplaceFile", Step::kReplaceFile, false, false,
                    "cannot replace /drawings/vornex.prg: REASON; nothing was changed",
                    "无法替换 /drawings/vornex.prg：REASON；没有改动任何文件"},
        MessageCase{"RestoreOldFile", Step::kRestoreOldFile, true, false,
                    "cannot replace /drawings/vornex.prg: REASON; the old file, set aside as "
                    "/drawings/vornex.prg.AbC123.tmp to make room, could not be put back either "
                    "(WHY): its bytes are in /drawings/vornex.prg.AbC123.tmp, and the new file is "
                    "not in place",
                    "无法替换 /drawings/vornex.prg：REASON；原有的文件为此暂时改名为 "
                    "/drawings/vornex.prg.AbC123.tmp，但无法改回原名（WHY）：原有文件的内容在 "
                    "/drawings/vornex.prg.AbC123.tmp 中，新文件没有放到位"},
        MessageCase{"TooFewOpenFiles", Step::kTooFewOpenFiles, false, false,
                    "cannot walk the tree below /drawings: the process may open too few files at "
                    "once (REASON); raise its limit (ulimit -n) and run vornexgen again; nothing "
                    "was changed",
                    "无法遍历文件夹 /drawings 及其子文件夹：本进程可同时打开的文件太少（REASON）；"
                    "请提高这一上限（ulimit -n）后再次运行 vornexgen；没有改动任何文件"},
        MessageCase{"TreeUnreadable", Step::kTreeUnreadable, false, false,
                    "cannot read the folder /drawings/share/P1: REASON; the share or disk that "
                    "holds it did not answer as it should; run vornexgen again once it does; "
                    "nothing was changed",
                    "无法读取文件夹 /drawings/share/P1：REASON；存放它的共享文件夹或磁盘没有正常"
                    "响应；请在它恢复后再次运行 vornexgen；没有改动任何文件"},
        MessageCase{"ListDirectory", Step::kListDirectory, false, false,
                    "cannot list the directory /drawings: REASON; nothing was changed",
                    "无法读取目录 /drawings 中的文件列表：REASON；没有改动任何文件"},
        MessageCase{"OldFileLeftAside", Step::kNone, true, true,
                    "warning: the old file, set aside as /drawings/vornex.prg.AbC123.tmp to make "
                    "room for the new one, could not be removed: WHY; remove it by hand",
                    "警告：原有的文件为放入新文件暂时改名为 /drawings/vornex.prg.AbC123.tmp，但无法"
                    "删除：WHY；请手动删除它"},
        MessageCase{"OutputIsDrawing", Step::kOutputIsDrawing, false, false,
                    "cannot write /drawings/vornex.prg: a name that ends in .asc is a drawing's, "
                    "and the program file would replace the drawing or be listed as one; choose "
                    "another name, such as vornex.prg; nothing was changed",
                    "无法写入 /drawings/vornex.prg：以 .asc 结尾的名称是图纸的名称，程序文件会替换"
                    "这个图纸，或被当作图纸列入；请换一个名称，例如 vornex.prg；没有改动任何文件"},
        MessageCase{"OutputACharacterDevice",
                    Step::kOutputNotAFile,
                    false,
                    false,
                    "cannot write /drawings/vornex.prg: it is a character special file, not a "
                    "regular file, and only a regular file is replaced; nothing was changed",
                    "无法写入 /drawings/vornex.prg：它是字符设备文件，不是普通文件，只有普通文件才"
                    "会被替换；没有改动任何文件",
                    {platform::EntryKind::kCharacterDevice, false}},
        MessageCase{"OutputALinkToASocket",
                    Step::kOutputNotAFile,
                    false,
                    false,
                    "cannot write /drawings/vornex.prg: it is a link to a socket, not to a regular "
                    "file, and such a link is not replaced; nothing was changed",
                    "无法写入 /drawings/vornex.prg：它是指向套接字的链接，不是指向普通文件，这样的"
                    "链接不会被替换；没有改动任何文件",
                    {platform::EntryKind::kSocket, true}},
        MessageCase{
            "OutputADevicesName",
            Step::kOutputNotAFile,
            false,
            false,
            "cannot write /drawings/vornex.prg: it is a device, not a regular file, and "
            "only a regular file is replaced; nothing was changed",
            "无法写入 /drawings/vornex.prg：它是设备，不是普通文件，只有普通文件才会被替换；"
            "没有改动任何文件",
            {platform::EntryKind::kDevice, false}},
        MessageCase{"NothingLeftAside", Step::kNone, false, true, "", ""},
        // Found, none written: how many of each, names apart from folders, and what to do.
        MessageCase{"NothingWritableNames",
                    Step::kNothingWritable,
                    false,
                    false,
                    "cannot write /drawings/vornex.prg: every drawing found was left out (2 "
                    "matching names), as a name holds a character that the program file cannot "
                    "carry; rename what is named below and run vornexgen again; nothing was "
                    "changed",
                    "无法写入 /drawings/vornex.prg：找到的图纸都没有列入（2 个相符的名称），因为名"
                    "称中含有程序文件无法写入的字符；请把下面列出的改名后再次运行 vornexgen；没有改"
                    "动任何文件",
                    {},
                    2,
                    0},
        MessageCase{
            "NothingWritableOneFolder",
            Step::kNothingWritable,
            false,
            false,
            "cannot write /drawings/vornex.prg: every drawing found was left out (1 folder "
            "and all it holds), as a name holds a character that the program file cannot "
            "carry; rename what is named below and run vornexgen again; nothing was "
            "changed",
            "无法写入 /drawings/vornex.prg：找到的图纸都没有列入（1 个文件夹及其中的一切），"
            "因为名称中含有程序文件无法写入的字符；请把下面列出的改名后再次运行 vornexgen；"
            "没有改动任何文件",
            {},
            0,
            1},
        MessageCase{"NothingWritableNamesAndFolders",
                    Step::kNothingWritable,
                    false,
                    false,
                    "cannot write /drawings/vornex.prg: every drawing found was left out (1 "
                    "matching name, 32 folders and all they hold), as a name holds a character "
                    "that the program file cannot carry; rename what is named below and run "
                    "vornexgen again; nothing was changed",
                    "无法写入 /drawings/vornex.prg：找到的图纸都没有列入（1 个相符的名称，32 个文件"
                    "夹及其中的一切），因为名称中含有程序文件无法写入的字符；请把下面列出的改名后再"
                    "次运行 vornexgen；没有改动任何文件",
                    {},
                    1,
                    32}),
    [](const testing::TestParamInfo<MessageCase>& row) { return row.param.label; });

// The summary's line: in a tree, the folders left out, unread or for their names, are counted in
// it, before any list; the numbers as they stand.
struct SummaryCase {
  const char* label;
  // Where false, the line leaves out the number of folders: the row OneFolder has `folders` at 1,
  // yet expects just "with 3 drawings."
  bool tree;
  // 0 calls for another sentence, "with no drawings", whose explanation depends in turn on whether
  // some folders went unread.
  std::size_t drawings;
  std::size_t folders;  ///< whose drawings they are
  // Not taken off `folders`: with 3302 and 77 the line says 3302 folders and then 77 that could
  // not be read.
  std::size_t unread;
  std::size_t leftOutFolders;
  const char* english;
  const char* chinese;
};

class SummaryTest : public testing::TestWithParam<SummaryCase> {};

// Sets the counts directly, as a walk would leave them, and asks for the same report's summary in
// each language.
TEST_P(SummaryTest, SaysWhatIsMissingFirst) {
  VORNEX_REQUIRE(testsupport::HasLocale("zh_CN.UTF-8"),
                 "the zh_CN.UTF-8 locale is missing (scripts/setup makes it)");
  const SummaryCase& c = GetParam();
  programfile::Report report;
  report.tree = c.tree;
  report.drawingCount = c.drawings;
  report.folderCount = c.folders;
  for (std::size_t i = 0; i < c.unread; ++i) {
    // The summary gives only how many folders were unread, so neither the path nor the error put
    // in here turns up in an expected line.
    report.unreadFolders.Add({"closed" + std::to_string(i), {13, "Permission denied"}});
  }
  // No matching names are left out in these rows, only folders, since those are what the summary
  // is checked for.
  LeaveOut(report, 0, c.leftOutFolders);
  // The same preparation as in Said, but for SuccessLine. It holds the report by reference, so the
  // report must be complete before the line is asked for.
  const auto said = [&report](const char* lang) {
    setenv("LC_ALL", lang, 1);
    unsetenv("LANGUAGE");
    cli::SetUpLanguage();
    return cli::SuccessLine(report, "/drawings/vornex.prg");
  };

  EXPECT_EQ(said("C.UTF-8"), c.english);
  EXPECT_EQ(said("zh_CN.UTF-8"), c.chinese);
}

// The row Both fixes the order of the added clauses and their number: 1 unread and 3 left out give
// "1 folder could not be read; 3 folders were left out for their names", unread first. English
// changes its words between one and several, so both forms are needed; the Chinese lines keep one
// form.
INSTANTIATE_TEST_SUITE_P(
    Summaries, SummaryTest,
    testing::Values(
        SummaryCase{"ATreeWhole", true, 7810, 3302, 0, 0,
                    "Wrote /drawings/vornex.prg with 7810 drawings from 3302 folders.",
                    "已写入 /drawings/vornex.prg，共 7810 张图纸，来自 3302 个文件夹。"},
        SummaryCase{"FoldersThatCouldNotBeRead", true, 7810, 3302, 77, 0,
                    "Wrote /drawings/vornex.prg with 7810 drawings from 3302 folders; 77 folders "
                    "could not be read.",
                    "已写入 /drawings/vornex.prg，共 7810 张图纸，来自 3302 个文件夹；77 个文件夹"
                    "无法读取。"},
        SummaryCase{"AFolderLeftOutForItsName", true, 1, 1, 0, 1,
                    "Wrote /drawings/vornex.prg with 1 drawing from 1 folder; 1 folder was left "
                    "out for its name.",
                    "已写入 /drawings/vornex.prg，共 1 张图纸，来自 1 个文件夹；1 个文件夹因名称无"
                    "法写入而没有列入。"},
        SummaryCase{"Both", true, 12, 4, 1, 3,
                    "Wrote /drawings/vornex.prg with 12 drawings from 4 folders; 1 folder could "
                    "not be read; 3 folders were left out for their names.",
                    "已写入 /drawings/vornex.prg，共 12 张图纸，来自 4 个文件夹；1 个文件夹无法读"
                    "取；3 个文件夹因名称无法写入而没有列入。"},
        SummaryCase{"NoDrawingsInTheFoldersRead", true, 0, 0, 2, 0,
                    "Wrote /drawings/vornex.prg with no drawings: none found in the folders that "
                    "could be read; 2 folders could not be read.",
                    "已写入 /drawings/vornex.prg，没有图纸：能读取的文件夹中都没有找到 .asc 文件；"
                    "2 个文件夹无法读取。"},
        SummaryCase{"NoDrawingsInATree", true, 0, 0, 0, 0,
                    "Wrote /drawings/vornex.prg with no drawings (no .asc files found in the "
                    "folder or below it).",
                    "已写入 /drawings/vornex.prg，没有图纸（文件夹及其子文件夹中都没有找到 .asc 文"
                    "件）。"},
        SummaryCase{"OneFolder", false, 3, 1, 0, 0, "Wrote /drawings/vornex.prg with 3 drawings.",
                    "已写入 /drawings/vornex.prg，共 3 张图纸。"}),
    [](const testing::TestParamInfo<SummaryCase>& row) { return row.param.label; });

// Beyond what the report keeps, the rest are counted as names and as folders, each in its words.
TEST(LeftOutLinesTest, TheRestAreCountedAsNamesAndAsFolders) {
  VORNEX_REQUIRE(testsupport::HasLocale("zh_CN.UTF-8"),
                 "the zh_CN.UTF-8 locale is missing (scripts/setup makes it)");
  programfile::Report report;
  report.tree = true;
  // 98 names and 2 folders make exactly 100 entries, so whatever is added next is counted but not
  // kept.
  LeaveOut(report, 98, 2);  // kept, as the report keeps its first hundred
  // The same name seven times still counts as seven: equal entries are not merged.
  for (int i = 0; i < 7; ++i) report.leftOut.Add({"more\".asc", '"'});
  for (int i = 0; i < 3; ++i) report.leftOut.Add({"more\"", '"', false, true});
  // Raises the 2 set by LeaveOut to 5. With 2 of those among the entries kept, 3 folders remain to
  // be told, and of the 10 entries beyond the limit the other 7 are names.
  report.leftOutFolders += 3;
  // Shows that 110 additions left only the first hundred in the list. It is an ASSERT because the
  // closing lines mean nothing if the limit was not passed.
  ASSERT_EQ(report.leftOut.size(), programfile::kMaxNamesKept);
  const auto last = [&report](const char* lang) {
    setenv("LC_ALL", lang, 1);
    unsetenv("LANGUAGE");
    cli::SetUpLanguage();
    const std::vector<std::string> lines = cli::LeftOutLines(report);
    // Takes the closing two lines, names before folders; those for the entries kept come earlier
    // and are not compared here. Counting back from the end needs at least two lines, which the
    // overflow of both kinds provides.
    return std::vector<std::string>(lines.end() - 2, lines.end());
  };

  EXPECT_EQ(last("C.UTF-8"),
            (std::vector<std::string>{
                "left out 7 more names that the program file cannot carry",
                "left out 3 more folders whose names the program file cannot carry, with all "
                "they hold"}));
  EXPECT_EQ(last("zh_CN.UTF-8"),
            (std::vector<std::string>{
                "另有 7 个名称中含有程序文件无法写入的字符，没有列入",
                "另有 3 个文件夹的名称中含有程序文件无法写入的字符，连同其中的一切没有列入"}));
}

}  // namespace
