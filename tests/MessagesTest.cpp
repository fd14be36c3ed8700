// vornexgen's messages for each way a generation can end, in both its languages: each says its
// own step, names what it must, and has its Chinese text in the catalog the build compiled (the
// one Windows takes its string table from, too).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli/Messages.h"
#include "cli/Translate.h"
#include "support/TestSupport.h"

namespace {

using programfile::Step;

std::string Said(const char* lang, const programfile::Report& report, bool warning) {
  setenv("LC_ALL", lang, 1);
  unsetenv("LANGUAGE");
  cli::SetUpLanguage();
  return warning ? cli::OldFileAsideLine(report) : cli::FailureLine(report, "/drawings/vornex.prg");
}

struct MessageCase {
  const char* label;
  Step step;
  bool aside;    ///< the report names an old file set aside
  bool warning;  ///< the line is the warning of a written file, not the failure's
  const char* english;
  const char* chinese;
  platform::TargetKind target = {};  ///< for kOutputNotAFile
};

class MessagesTest : public testing::TestWithParam<MessageCase> {};

TEST_P(MessagesTest, EachSaysItsStepInBothLanguages) {
  VORNEX_REQUIRE(testsupport::HasLocale("zh_CN.UTF-8"),
                 "the zh_CN.UTF-8 locale is missing (scripts/setup makes it)");
  const MessageCase& c = GetParam();
  programfile::Report report;
  report.directory = "/drawings";
  report.path = "/drawings/vornex.prg";
  report.failedStep = c.step;
  report.error.reason = "REASON";
  report.failedFolder = "share/P1";
  report.target = c.target;
  if (c.aside) {
    report.oldFileAside = "/drawings/vornex.prg.AbC123.tmp";
    report.asideError.reason = "WHY";
  }

  EXPECT_EQ(Said("C.UTF-8", report, c.warning), c.english);
  EXPECT_EQ(Said("zh_CN.UTF-8", report, c.warning), c.chinese);
}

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
        MessageCase{"NothingLeftAside", Step::kNone, false, true, "", ""}),
    [](const testing::TestParamInfo<MessageCase>& row) { return row.param.label; });

}  // namespace
