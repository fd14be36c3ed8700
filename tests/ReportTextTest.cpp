// The dialog's words for the ways a generation can fail, from the string table the program
// carries: each says its own step, names what it must, and says what to do where the user can.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

namespace {

// Drawings found and none written: the box says how many names and folders, that the old file is
// as it was and what to do, above the list of them.
struct NothingWritableCase {
  const char* label;
  std::vector<programfile::LeftOutName> leftOut;
  const char* summary;
  const char* names;
};

class ReportTextNothingWritableTest : public testing::TestWithParam<NothingWritableCase> {};

void PrintTo(const NothingWritableCase& c, std::ostream* out) { *out << c.label; }

TEST_P(ReportTextNothingWritableTest, SaysHowManyAndWhatToDoAboveTheNames) {
  const NothingWritableCase& c = GetParam();
  programfile::Report report;
  report.directory = kDirectory;
  report.path = std::string(kDirectory) + "/vornex.prg";
  report.tree = true;
  report.failedStep = Step::kNothingWritable;
  for (const auto& leftOut : c.leftOut) {
    report.leftOut.Add(leftOut);
    report.leftOutFolders += leftOut.folder ? 1 : 0;
  }

  const reporttext::Told told = reporttext::FailureBox(report);

  EXPECT_EQ(told.text, std::string(c.summary) + "\n" + c.names);
  EXPECT_EQ(told.text.substr(0, told.summaryLength), c.summary);
  EXPECT_EQ(reporttext::Failure(report), told.text);
  EXPECT_EQ(reporttext::ChosenPlaceFailed(report), "") << "no place elsewhere does better";
}

INSTANTIATE_TEST_SUITE_P(
    LeftOut, ReportTextNothingWritableTest,
    testing::Values(
        NothingWritableCase{"Names",
                            {{"a\"b.asc", '"'}, {"c\td.asc", '\t'}},
                            "无法生成vornex.prg：找到的图纸都没有列入文件，2个文件的名称中含有程序"
                            "文件无法写入的字符。\n原有的文件没有改动。请把下列文件或文件夹改名，"
                            "然后再次生成：",
                            "a\"b.asc（含有双引号）\nc\\x09d.asc（含有控制字符0x09）"},
        NothingWritableCase{"AFolder",
                            {{"q\"x", '"', false, true}},
                            "无法生成vornex.prg：找到的图纸都没有列入文件，1个文件夹的名称中含有程"
                            "序文件无法写入的字符。\n原有的文件没有改动。请把下列文件或文件夹改名"
                            "，然后再次生成：",
                            "文件夹q\"x及其中的一切（含有双引号）"},
        NothingWritableCase{"NamesAndFolders",
                            {{"q\"x", '"', false, true}, {"sub/a\"b.asc", '"'}},
                            "无法生成vornex.prg：找到的图纸都没有列入文件，1个文件和1个文件夹的名称"
                            "中含有程序文件无法写入的字符。\n原有的文件没有改动。请把下列文件或文件"
                            "夹改名，然后再次生成：",
                            "文件夹q\"x及其中的一切（含有双引号）\nsub/a\"b.asc（含有双引号）"}),
    [](const testing::TestParamInfo<NothingWritableCase>& row) { return row.param.label; });

// A tree's box: its first line counts the folders left out, unread or for their names, before
// any list; the numbers as they stand.
struct TreeSummaryCase {
  const char* label;
  std::size_t drawings;
  std::size_t folders;
  std::size_t unread;
  std::size_t leftOutFolders;
  const char* summary;  ///< "@" for the file's path
};

class ReportTextTreeSummaryTest : public testing::TestWithParam<TreeSummaryCase> {};

void PrintTo(const TreeSummaryCase& c, std::ostream* out) { *out << c.label; }

TEST_P(ReportTextTreeSummaryTest, TheFirstLineSaysWhatIsMissing) {
  const TreeSummaryCase& c = GetParam();
  programfile::Report report;
  report.directory = kDirectory;
  report.path = std::string(kDirectory) + "/vornex.prg";
  report.tree = true;
  report.drawingCount = c.drawings;
  report.folderCount = c.folders;
  for (std::size_t i = 0; i < c.unread; ++i) {
    report.unreadFolders.Add({"closed" + std::to_string(i), {13, "REASON"}});
  }
  for (std::size_t i = 0; i < c.leftOutFolders; ++i) {
    report.leftOut.Add({"q\"" + std::to_string(i), '"', false, true});
  }
  report.leftOutFolders = c.leftOutFolders;

  const reporttext::Told told = reporttext::Tree(report);

  const std::string summary = Filled(c.summary, report.path, '@');
  EXPECT_EQ(told.text.substr(0, told.summaryLength), summary);
  EXPECT_EQ(told.text.find('\n'),
            c.unread + c.leftOutFolders > 0 ? summary.size() : std::string::npos)
      << told.text;
  EXPECT_EQ(told.warned, c.unread + c.leftOutFolders > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Summaries, ReportTextTreeSummaryTest,
    testing::Values(
        TreeSummaryCase{"Whole", 7810, 3302, 0, 0, "已生成@：共7810个图纸，来自3302个文件夹。"},
        TreeSummaryCase{"FoldersUnread", 7810, 3302, 77, 0,
                        "已生成@：共7810个图纸，来自3302个文件夹；77个文件夹无法读取。"},
        TreeSummaryCase{"AFolderLeftOutForItsName", 1, 1, 0, 1,
                        "已生成@：共1个图纸，来自1个文件夹；1个文件夹因名称无法写入而没有列入。"},
        TreeSummaryCase{"Both", 12, 4, 1, 3,
                        "已生成@：共12个图纸，来自4个文件夹；1个文件夹无法读取；3个文件夹因名称无"
                        "法写入而没有列入。"},
        TreeSummaryCase{"NoDrawingsInTheFoldersRead", 0, 0, 2, 0,
                        "已生成@：能读取的文件夹中都没有找到asc文件；2个文件夹无法读取。"},
        TreeSummaryCase{"NoDrawings", 0, 0, 0, 0,
                        "已生成@：这个文件夹及其子文件夹中都没有找到asc文件。"}),
    [](const testing::TestParamInfo<TreeSummaryCase>& row) { return row.param.label; });

}  // namespace
