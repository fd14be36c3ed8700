// The generator on Windows, on real directories: what only Windows has (its own wildcard match,
// files held open without sharing, hidden and system files).

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/WideText.h"
#include "programfile/WriteProgramFile.h"
#include "support/GeneratorTest.h"
#include "support/ProgramFileText.h"
#include "support/TestSupport.h"
#include "support/win32/ImportHook.h"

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

// Where the file system keeps 8.3 names, part.ascii is also PART~1.ASC, which the system's own
// search matches; only names that end in ".asc" are drawings.
TEST_F(WriteProgramFileWin32Test, OnlyNamesThatEndInAscAreDrawingsWhateverTheirShortNames) {
  Touch("part.ascii");
  Touch("x.ascx");
  Touch("B2.ASC");
  Touch("ok.asc");
  char shortName[MAX_PATH];
  const DWORD length =
      GetShortPathNameA((m_dir / "part.ascii").c_str(), shortName, sizeof shortName);
  ASSERT_GT(length, 0u);

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  const auto paths = ParseDrawingPaths(Output());
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()),
            (std::set<std::string>{m_dir / "B2.ASC", m_dir / "ok.asc"}))
      << "short name of part.ascii: " << shortName;
  EXPECT_EQ(report.drawingCount, 2u);
}

// Names are kept in UTF-16; the file holds them in the ANSI code page. A name with a character
// that code page has no form for is left out and told, never written with '?' in its place.
TEST_F(WriteProgramFileWin32Test,
       NamesTheCodePageCannotHoldAreLeftOutNeverWrittenWithQuestionMarks) {
  const UINT codePage = GetACP();
  RecordProperty("ansi_code_page", static_cast<int>(codePage));
  const struct {
    const wchar_t* name;
    bool listed;
  } rows[] = {
      {L"ok.asc", true},
      {L"a\xD83D\xDE00.asc", false},                            // an emoji: in no ANSI code page
      {L"\xD55C.asc", codePage == 949},                         // Korean
      {L"\x56FE\x7EB8.asc", codePage == 936},                   // Simplified Chinese
      {L"caf\x00E9.asc", codePage == 1252 || codePage == 936},  // é: Western, and GBK has it
  };
  for (const auto& row : rows) {
    const HANDLE file = CreateFileW(
        (std::wstring(m_dir.Path().begin(), m_dir.Path().end()) + L"\\" + row.name).c_str(),
        GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  std::size_t listed = 0;
  for (const auto& row : rows) listed += row.listed ? 1 : 0;
  EXPECT_EQ(report.drawingCount, listed) << "code page " << codePage;
  EXPECT_EQ(report.leftOut.size(), std::size(rows) - listed) << "code page " << codePage;
  for (const auto& entry : report.leftOut) EXPECT_TRUE(entry.notInCodePage) << entry.name;
  // Told by their own names, as the wide-character messages show them.
  std::set<std::string> shown;
  for (const auto& entry : report.leftOut) shown.insert(programfile::ShownName(entry));
  std::set<std::string> expected;
  for (const auto& row : rows) {
    if (!row.listed) expected.insert(platform::ToUtf8(row.name));
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(Output().find('?'), std::string::npos) << Output();
  EXPECT_NE(Output().find("\\ok.asc\""), std::string::npos);
}

// A folder whose path the code page cannot hold cannot be named in the file at all.
TEST_F(WriteProgramFileWin32Test, AFolderTheCodePageCannotHoldIsRefusedAndNothingWritten) {
  const std::wstring folder =
      std::wstring(m_dir.Path().begin(), m_dir.Path().end()) + L"\\a\xD83D\xDE00";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
  const Report report = programfile::WriteProgramFile();
  SetCurrentDirectoryA(m_dir.Path().c_str());

  EXPECT_EQ(report.failedStep, Step::kReadDirectory);
  EXPECT_EQ(report.error.code, static_cast<int>(ERROR_NO_UNICODE_TRANSLATION))
      << report.error.reason;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  std::size_t entries = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (std::wcscmp(data.cFileName, L".") != 0 && std::wcscmp(data.cFileName, L"..") != 0)
        ++entries;
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  EXPECT_EQ(entries, 0u) << "something was written";
  SetCurrentDirectoryA(m_dir.Path().c_str());
}

// Another program holds vornex.prg open, sharing less than its replacement needs: writes and
// deletion, which the move that replaces it is. Readers commonly share reading and writing only.
struct HeldOpenCase {
  const char* label;
  DWORD sharing;
};

class FileHeldOpenTest : public WriteProgramFileWin32Test,
                         public testing::WithParamInterface<HeldOpenCase> {};

TEST_P(FileHeldOpenTest, IsToldAsHeldOpenAndNothingChanges) {
  Touch("A1.asc");
  WriteFile(m_dir / "vornex.prg", "old");
  const HANDLE held = CreateFileA((m_dir / "vornex.prg").c_str(), GENERIC_READ, GetParam().sharing,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto before = ListNames(m_dir.Path());

  const Report report = Generate();
  CloseHandle(held);

  EXPECT_EQ(report.failedStep, Step::kFileInUse) << report.error.reason;
  EXPECT_TRUE(report.error.heldOpen);
  ExpectNothingChanged(before, "old");
}

INSTANTIATE_TEST_SUITE_P(
    Sharing, FileHeldOpenTest,
    testing::Values(HeldOpenCase{"Nothing", 0}, HeldOpenCase{"Reading", FILE_SHARE_READ},
                    HeldOpenCase{"ReadingAndWriting", FILE_SHARE_READ | FILE_SHARE_WRITE}),
    [](const testing::TestParamInfo<HeldOpenCase>& row) { return row.param.label; });

TEST_F(WriteProgramFileWin32Test, ReadOnlyOldFileIsNotTakenForOneHeldOpen) {
  Touch("A1.asc");
  WriteFile(m_dir / "vornex.prg", "old");
  ASSERT_TRUE(SetFileAttributesA((m_dir / "vornex.prg").c_str(), FILE_ATTRIBUTE_READONLY));
  const auto before = ListNames(m_dir.Path());

  const Report report = Generate();

  EXPECT_EQ(report.failedStep, Step::kOldFileProtected);
  EXPECT_EQ(report.error.code, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(report.error.heldOpen);
  SetFileAttributesA((m_dir / "vornex.prg").c_str(), FILE_ATTRIBUTE_NORMAL);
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

BOOL WINAPI RefuseAttributes(LPCSTR, DWORD) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// The new file takes a hidden old one's attributes before it takes its place: where that fails,
// it is told as that step, and the old file stays as it was, attributes and all.
TEST_F(WriteProgramFileWin32Test, AttributesThatCannotBeKeptAreToldAsSuchAndNothingChanges) {
  Touch("A1.asc");
  WriteFile(m_dir / "vornex.prg", "old");
  ASSERT_TRUE(SetFileAttributesA((m_dir / "vornex.prg").c_str(), FILE_ATTRIBUTE_HIDDEN));
  const auto before = ListNames(m_dir.Path());

  Report report;
  {
    testsupport::ImportHook refuse("kernel32.dll", "SetFileAttributesA",
                                   reinterpret_cast<void*>(&RefuseAttributes));
    ASSERT_TRUE(refuse.Installed());
    report = Generate();
  }

  EXPECT_EQ(report.failedStep, Step::kKeepAttributes);
  EXPECT_EQ(report.error.code, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(report.error.reason.empty());
  EXPECT_EQ(report.drawingCount, 0u);
  ExpectNothingChanged(before, "old");
  EXPECT_NE(GetFileAttributesA((m_dir / "vornex.prg").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

}  // namespace
}  // namespace programfile

namespace programfile {
namespace {

std::wstring Wide(const std::string& path) { return platform::ToUtf16(path); }

// The last part of the short form the system gives `path`.
std::string ShortPart(const std::string& path) {
  wchar_t shortPath[MAX_PATH];
  const DWORD length = GetShortPathNameW(Wide(path).c_str(), shortPath, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  const std::wstring whole(shortPath, length);
  return platform::ToUtf8(whole.substr(whole.rfind(L'\\') + 1));
}

// A junction to `target` made as mklink /j makes one: a mount point's reparse data on an empty
// folder.
bool MakeJunction(const std::string& at, const std::string& target) {
  if (!CreateDirectoryW(Wide(at).c_str(), nullptr)) return false;
  const HANDLE folder =
      CreateFileW(Wide(at).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + Wide(target);
  const std::wstring print = Wide(target);
  std::vector<BYTE> buffer(8 + 8 + (substitute.size() + print.size() + 2) * sizeof(wchar_t));
  auto put16 = [&](std::size_t at16, std::size_t value) {
    buffer[at16] = static_cast<BYTE>(value & 0xFF);
    buffer[at16 + 1] = static_cast<BYTE>(value >> 8);
  };
  const std::size_t substituteBytes = substitute.size() * sizeof(wchar_t);
  const std::size_t printBytes = print.size() * sizeof(wchar_t);
  buffer[0] = 0x03;  // IO_REPARSE_TAG_MOUNT_POINT, 0xA0000003
  buffer[3] = 0xA0;
  put16(4, buffer.size() - 8);
  put16(8, 0);
  put16(10, substituteBytes);
  put16(12, substituteBytes + sizeof(wchar_t));
  put16(14, printBytes);
  std::memcpy(&buffer[16], substitute.c_str(), substituteBytes);
  std::memcpy(&buffer[16 + substituteBytes + sizeof(wchar_t)], print.c_str(), printBytes);
  DWORD returned = 0;
  const bool made =
      DeviceIoControl(folder, 0x000900A4 /* FSCTL_SET_REPARSE_POINT */, buffer.data(),
                      static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
  CloseHandle(folder);
  return made;
}

// A tree on Windows: each folder that I-Deas does not take as it is written by its own short
// form, as the system gives it, and a junction listed where its name matches, never walked.
TEST_F(WriteProgramFileWin32Test, ATreeIsWrittenWithEachFoldersShortFormAndNoJunctionWalked) {
  ASSERT_TRUE(CreateDirectoryA((m_dir / "sub dir").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((m_dir / "sub dir\\deep er").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((m_dir / "plain").c_str(), nullptr));
  Touch("sub dir\\deep er\\C1.asc");
  Touch("plain\\P1.asc");
  // A Chinese folder: under a Chinese code page written by its short form, under any other left
  // out with all it holds, for no path of it can be written.
  const std::string chinese = m_dir / "\xE5\x9B\xBE\xE7\xBA\xB8";  // 图纸, in UTF-8
  ASSERT_TRUE(CreateDirectoryW(Wide(chinese).c_str(), nullptr));
  const HANDLE drawing = CreateFileW(Wide(chinese + "\\Z1.asc").c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, 0, nullptr);
  ASSERT_NE(drawing, INVALID_HANDLE_VALUE);
  CloseHandle(drawing);
  const bool chineseCodePage = GetACP() == 936;
  const bool junction = MakeJunction(m_dir / "link.asc", m_dir / "plain");
  RecordProperty("junction", junction ? "made" : "not made on this system");
  const std::string sub = ShortPart(m_dir / "sub dir");
  const std::string deep = ShortPart(m_dir / "sub dir\\deep er");
  ASSERT_FALSE(sub.empty());
  ASSERT_FALSE(deep.empty());

  Report report;
  {
    testsupport::ScopedWorkingDirectory inside(m_dir.Path());
    Options options;
    options.recursive = true;
    report = WriteProgramFile(platform::SystemFileSystem(), options);
  }

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  // Listed by its name, a junction or (where the system makes none, as Wine) an empty folder.
  std::set<std::string> expected{m_dir / "plain\\P1.asc", m_dir / "link.asc",
                                 m_dir.Path() + "\\" + sub + "\\" + deep + "\\C1.asc"};
  const std::string chineseShort = ShortPart(chinese);
  if (chineseCodePage) expected.insert(m_dir.Path() + "\\" + chineseShort + "\\Z1.asc");
  const auto paths = ParseDrawingPaths(Output());
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), expected);
  EXPECT_EQ(paths.size(), expected.size()) << "the junction's folder is not walked again";
  EXPECT_TRUE(report.sameNames.empty());
  std::set<std::string> shortened;
  for (const auto& form : report.shortNames) shortened.insert(form.longForm + " " + form.shortForm);
  std::set<std::string> shortExpected{"sub dir " + sub, "sub dir\\deep er " + sub + "\\" + deep};
  if (chineseCodePage) {
    // Named in the code page, as the file holds it.
    std::string ansi(MAX_PATH, '\0');
    ansi.resize(
        static_cast<std::size_t>(WideCharToMultiByte(CP_ACP, 0, L"\x56FE\x7EB8", -1, ansi.data(),
                                                     MAX_PATH, nullptr, nullptr) -
                                 1));
    shortExpected.insert(ansi + " " + chineseShort);
    EXPECT_TRUE(report.leftOut.empty());
  } else {
    ASSERT_EQ(report.leftOut.size(), 1u);
    EXPECT_TRUE(report.leftOut[0].folder);
    EXPECT_TRUE(report.leftOut[0].notInCodePage);
    EXPECT_EQ(ShownName(report.leftOut[0]), "\xE5\x9B\xBE\xE7\xBA\xB8");
  }
  EXPECT_EQ(shortened, shortExpected);
}

}  // namespace
}  // namespace programfile

namespace programfile {
namespace {

// Folders listed several at once by the platform's own threads: the same file as when each is
// listed as the walk reaches it, with short names and all.
TEST_F(WriteProgramFileWin32Test, ATreeListedAheadByThreadsIsTheFileOfOneListedFolderByFolder) {
  for (int i = 0; i < 30; ++i) {
    const std::string folder = "folder number " + std::to_string(i);
    ASSERT_TRUE(CreateDirectoryA((m_dir / folder).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((m_dir / (folder + "\\inner")).c_str(), nullptr));
    Touch(folder + "\\A" + std::to_string(i) + ".asc");
    Touch(folder + "\\inner\\SAME.asc");
    Touch(folder + "\\note.txt");
  }
  std::string files[2];
  for (const unsigned threads : {0u, 8u}) {
    testsupport::ScopedWorkingDirectory inside(m_dir.Path());
    Options options;
    options.recursive = true;
    options.listingThreads = threads;
    const Report report = WriteProgramFile(platform::SystemFileSystem(), options);
    ASSERT_TRUE(report.Succeeded()) << report.error.reason;
    EXPECT_EQ(report.foldersWalked, 61u);
    ASSERT_EQ(report.sameNames.size(), 1u);
    EXPECT_EQ(report.sameNames[0].folders.count, 30u);
    files[threads == 0 ? 0 : 1] = Output();
  }
  EXPECT_EQ(ParseDrawingPaths(files[0]).size(), 60u);
  EXPECT_EQ(files[1], files[0]);
}

}  // namespace
}  // namespace programfile

namespace programfile {
namespace {

// A tree whose every folder of drawings has a Chinese name: under a Western code page no path of
// them can be written, and nothing is, the old file kept and the folders counted as folders; under
// the Chinese one they are written.
TEST_F(WriteProgramFileWin32Test, ATreeWhoseFoldersTheCodePageCannotNameWritesNothing) {
  for (const char* name : {"\xE5\x9B\xBE\xE7\xBA\xB8", "\xE9\x9B\xB6\xE4\xBB\xB6"}) {  // 图纸, 零件
    const std::string folder = m_dir / name;
    ASSERT_TRUE(CreateDirectoryW(platform::ToUtf16(folder).c_str(), nullptr));
    const HANDLE drawing = CreateFileW(platform::ToUtf16(folder + "\\A1.asc").c_str(),
                                       GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(drawing, INVALID_HANDLE_VALUE);
    CloseHandle(drawing);
  }
  Touch("notes.txt");
  WriteFile(m_dir / "vornex.prg", "old");
  const auto before = ListNames(m_dir.Path());
  RecordProperty("ansi_code_page", static_cast<int>(GetACP()));

  Report report;
  {
    testsupport::ScopedWorkingDirectory inside(m_dir.Path());
    Options options;
    options.recursive = true;
    report = WriteProgramFile(platform::SystemFileSystem(), options);
  }

  if (GetACP() == 936) {
    ASSERT_TRUE(report.Succeeded()) << report.error.reason;
    EXPECT_EQ(report.drawingCount, 2u);
    return;
  }
  EXPECT_EQ(report.failedStep, Step::kNothingWritable);
  EXPECT_EQ(report.leftOut.count, 2u);
  EXPECT_EQ(report.leftOutFolders, 2u);
  for (const auto& entry : report.leftOut) {
    EXPECT_TRUE(entry.folder && entry.notInCodePage) << ShownName(entry);
  }
  ExpectNothingChanged(before, "old");
}

}  // namespace
}  // namespace programfile
