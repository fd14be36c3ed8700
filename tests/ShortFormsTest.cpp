// Paths I-Deas does not take as they are, and the short (8.3) forms Windows keeps for them. The
// folder and its files are real; which short forms the volume keeps is the platform's answer,
// given here as each row needs it: a volume that keeps them, one that keeps none, one whose short
// names still hold Chinese.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "programfile/Format.h"
#include "programfile/WriteProgramFile.h"
#include "support/ForwardingFileSystem.h"
#include "support/ProgramFileText.h"
#include "support/TestSupport.h"

namespace programfile {
namespace {

using testsupport::kSeparator;

// The real search, with the short names of `shortNames` for the names it gives.
class SearchWithShortNames final : public platform::DirectorySearch {
 public:
  SearchWithShortNames(std::unique_ptr<platform::DirectorySearch> real,
                       const std::map<std::string, std::string>& shortNames)
      : m_real(std::move(real)), m_shortNames(shortNames) {}
  bool Next(std::string& name, platform::SystemError& error) override {
    if (!m_real->Next(name, error)) return false;
    const auto found = m_shortNames.find(name);
    m_short = found != m_shortNames.end() ? found->second : "";
    return true;
  }
  bool NameIsExact() const override { return m_real->NameIsExact(); }
  std::string ShortName() const override { return m_short; }

 private:
  std::unique_ptr<platform::DirectorySearch> m_real;
  const std::map<std::string, std::string>& m_shortNames;
  std::string m_short;
};

class VolumeWithShortNames final : public testsupport::ForwardingFileSystem {
 public:
  std::string shortDirectory;  ///< empty: the volume keeps none for the folder
  std::map<std::string, std::string> shortNames;

  std::string ShortCurrentDirectory() override { return shortDirectory; }
  std::unique_ptr<platform::DirectorySearch> FindEntries(const char* pattern,
                                                         platform::SystemError& error) override {
    auto real = m_real.FindEntries(pattern, error);
    return real ? std::make_unique<SearchWithShortNames>(std::move(real), shortNames) : nullptr;
  }
};

struct ShortFormCase {
  const char* label;
  const char* folder;
  const char* folderShort;  ///< what the volume keeps for it, "" for nothing
  std::vector<std::pair<std::string, std::string>> names;  ///< each drawing and its short name
  bool longNames;
  // What is written: the folder's form and each name's, in the order of `names`.
  bool folderWrittenShort;
  std::vector<std::string> written;
  // What is told: the folder, and the names, that I-Deas does not take as written.
  bool folderRejected;
  std::vector<std::string> rejected;
};

class ShortFormsTest : public testing::TestWithParam<ShortFormCase> {
 protected:
  testsupport::TempDir m_top;
};

TEST_P(ShortFormsTest, AreWrittenOnlyWhereIDeasNeedsThemAndTakesThem) {
  const ShortFormCase& c = GetParam();
  const std::string folder = m_top / c.folder;
  testsupport::MakeDirectory(folder);
  VolumeWithShortNames volume;
  if (*c.folderShort != '\0') volume.shortDirectory = m_top / c.folderShort;
  const std::string inFolder = folder + kSeparator;
  for (const auto& [name, shortName] : c.names) {
    testsupport::WriteFile(inFolder + name, "drawing\r\n");
    if (!shortName.empty()) volume.shortNames[name] = shortName;
  }
  Options options;
  options.longNames = c.longNames;

  Report report;
  {
    testsupport::ScopedWorkingDirectory inside(folder);
    report = WriteProgramFile(volume, options);
  }

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  // Line 2 of each block, in the order the system listed the names.
  const std::string writtenFolder = c.folderWrittenShort ? volume.shortDirectory : folder;
  std::map<std::string, std::string> expectedPath;
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    expectedPath[c.names[i].first] = writtenFolder + kSeparator + c.written[i];
  }
  std::vector<std::string> expected;
  for (const auto& name : testsupport::ListedDrawings(folder))
    expected.push_back(expectedPath[name]);
  EXPECT_EQ(
      testsupport::ParseDrawingPaths(testsupport::ReadFile(folder + kSeparator + "vornex.prg")),
      expected);

  EXPECT_EQ(report.directoryShortForm, c.folderWrittenShort ? volume.shortDirectory : "");
  EXPECT_EQ(report.directoryIdeasRejects, c.folderRejected);
  std::vector<std::string> rejected = report.namesIdeasRejects.items;
  std::sort(rejected.begin(), rejected.end());
  EXPECT_EQ(rejected, c.rejected);
  std::size_t written = 0;
  for (const auto& shortName : report.shortNames) {
    EXPECT_EQ(volume.shortNames[shortName.longForm], shortName.shortForm);
    ++written;
  }
  EXPECT_EQ(report.shortNames.count, written);
  EXPECT_EQ(written + rejected.size(), static_cast<std::size_t>(std::count_if(
                                           c.names.begin(), c.names.end(), [](const auto& name) {
                                             return !IdeasAccepts(name.first);
                                           })));
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, ShortFormsTest,
    testing::Values(
        ShortFormCase{"AVolumeThatKeepsThem",
                      "My Drawings",
                      "MYDRAW~1",
                      {{"A1.asc", ""}, {"B 2.asc", "B2~1.ASC"}, {"part.ascii.asc", "PARTAS~1.ASC"}},
                      false,
                      true,
                      {"A1.asc", "B2~1.ASC", "part.ascii.asc"},
                      false,
                      {}},
        // 8.3 names turned off for the volume: the long forms, each told.
        ShortFormCase{"AVolumeThatKeepsNone",
                      "My Drawings",
                      "",
                      {{"A1.asc", ""}, {"B 2.asc", ""}},
                      false,
                      false,
                      {"A1.asc", "B 2.asc"},
                      true,
                      {"B 2.asc"}},
        // On a Chinese Windows a short name may keep its Chinese characters.
        ShortFormCase{"ShortNamesThatStillHoldChinese",
                      "\xE5\x9B\xBE\xE7\xBA\xB8",  // 图纸
                      "\xE5\x9B\xBE\xE7\xBA\xB8",
                      {{"\xE5\x9B\xBE 1.asc",
                        "\xE5\x9B\xBE"
                        "1~1.ASC"},
                       {"C 3.asc", "C3~1.ASC"}},
                      false,
                      false,
                      {"\xE5\x9B\xBE 1.asc", "C3~1.ASC"},
                      true,
                      {"\xE5\x9B\xBE 1.asc"}},
        // Paths I-Deas takes as they are stay exactly so, whatever short forms there are.
        ShortFormCase{"PathsIDeasTakesStayAsTheSystemReportsThem",
                      "dwg",
                      "DWG~1",
                      {{"A1.asc", "A1~1.ASC"}, {"LONGDRAWINGNAME.asc", "LONGDR~1.ASC"}},
                      false,
                      false,
                      {"A1.asc", "LONGDRAWINGNAME.asc"},
                      false,
                      {}},
        ShortFormCase{"LongNamesAsked",
                      "My Drawings",
                      "MYDRAW~1",
                      {{"A1.asc", ""}, {"B 2.asc", "B2~1.ASC"}},
                      true,
                      false,
                      {"A1.asc", "B 2.asc"},
                      true,
                      {"B 2.asc"}}),
    [](const testing::TestParamInfo<ShortFormCase>& row) { return row.param.label; });

}  // namespace
}  // namespace programfile
