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
        MessageCase{"OldFileLeftAside", Step::kNone, true, true,
                    "warning: the old file, set aside as /drawings/vornex.prg.AbC123.tmp to make "
                    "room for the new one, could not be removed: WHY; remove it by hand",
                    "警告：原有的文件为放入新文件暂时改名为 /drawings/vornex.prg.AbC123.tmp，但无法"
                    "删除：WHY；请手动删除它"},
        MessageCase{"NothingLeftAside", Step::kNone, false, true, "", ""}),
    [](const testing::TestParamInfo<MessageCase>& row) { return row.param.label; });

}  // namespace
