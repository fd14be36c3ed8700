// The dialog's words for the ways a generation can fail, from the string table the program
// carries: each says its own step, names what it must, and says what to do where the user can.

#include <gtest/gtest.h>

#include <string>

#include "ReportText.h"
#include "programfile/WriteProgramFile.h"

namespace {

using programfile::Step;

// The limit on open files is raised on Linux; on Windows other programs give up theirs.
#ifdef _WIN32
constexpr const char* kDirectory = "D:\\DWG";
constexpr const char* kFailedFolder = "share\\P1";
constexpr const char* kTooFewOpenFiles =
    "无法生成vornex.prg：无法遍历文件夹@及其子文件夹，系统允许本程序同时打开的文件太少。\n请关闭"
    "一些其他程序，然后再次生成。\n原因：REASON\n原有的文件没有改动。";
#else
constexpr const char* kDirectory = "/drawings";
constexpr const char* kFailedFolder = "share/P1";
constexpr const char* kTooFewOpenFiles =
    "无法生成vornex.prg：无法遍历文件夹@及其子文件夹，本程序可同时打开的文件太少。\n请提高可同时"
    "打开的文件数的上限（ulimit -n），然后再次生成。\n原因：REASON\n原有的文件没有改动。";
#endif

struct FailureCase {
  const char* label;
  Step step;
  const char* text;  ///< "@" for the folder, "#" for the folder that failed in it
};

class ReportTextFailureTest : public testing::TestWithParam<FailureCase> {};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }

std::string Filled(std::string text, const std::string& folder, char mark) {
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + folder.size()))
    text.replace(at, 1, folder);
  return text;
}

TEST_P(ReportTextFailureTest, EachSaysItsStep) {
  const FailureCase& c = GetParam();
  programfile::Report report;
  report.directory = kDirectory;
  report.outputFolder = kDirectory;
  report.path = std::string(kDirectory) + (kDirectory[0] == '/' ? "/" : "\\") + "vornex.prg";
  report.tree = true;
  report.failedStep = c.step;
  report.error.reason = "REASON";
  report.failedFolder = kFailedFolder;

  EXPECT_EQ(
      reporttext::Failure(report),
      Filled(Filled(c.text, kDirectory, '@'), platform::JoinPath(kDirectory, kFailedFolder), '#'));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ReportTextFailureTest,
    testing::Values(
        FailureCase{"TooFewOpenFiles", Step::kTooFewOpenFiles, kTooFewOpenFiles},
        // The folder that failed, in full, and that the medium is at fault, not the folder.
        FailureCase{"TreeUnreadable", Step::kTreeUnreadable,
                    "无法生成vornex.prg：无法读取文件夹#。\n存放它的共享文件夹或磁盘没有正常响应，"
                    "请在它恢复后再次生成。\n原因：REASON\n原有的文件没有改动。"},
        FailureCase{"ListDirectory", Step::kListDirectory,
                    "无法生成vornex.prg：无法读取目录@中的文件列表。\n原因：REASON\n原有的文件没有"
                    "改动。"},
        FailureCase{"CreateFile", Step::kCreateFile,
                    "无法生成vornex.prg：无法在文件夹@中新建文件。\n原因：REASON\n原有的文件没有改"
                    "动。"},
        FailureCase{"Cancelled", Step::kCancelled, ""}),
    [](const testing::TestParamInfo<FailureCase>& row) { return row.param.label; });

// Too few open files is none of a chosen place's fault: it is told in its own words, which say
// what to do, not as the place refused.
TEST(ReportTextTest, TooFewOpenFilesIsNoChosenPlacesFault) {
  programfile::Report report;
  report.directory = kDirectory;
  report.path = std::string(kDirectory) + "/batch.prg";
  report.failedStep = Step::kTooFewOpenFiles;
  report.error.reason = "REASON";

  EXPECT_EQ(reporttext::ChosenPlaceFailed(report), "");
  EXPECT_NE(reporttext::Failure(report).find("REASON"), std::string::npos);
}

}  // namespace
