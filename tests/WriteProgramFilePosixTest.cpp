// The generator on POSIX systems, on real directories: what only they have (links, modes and
// owners, other users, a full disk, names no Windows file system can hold).

#include <dirent.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "programfile/WriteProgramFile.h"
#include "support/GeneratorChild.h"
#include "support/GeneratorTest.h"
#include "support/ProgramFileText.h"
#include "support/TestSupport.h"

namespace programfile {
namespace {

using testsupport::kNoticeText;
using testsupport::kTrailerText;
using testsupport::ListNames;
using testsupport::ParseDrawingPaths;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::string Block(const std::string& directory, const std::string& name) {
  return testsupport::Block(directory + "/" + name);
}

using testsupport::ChildSetup;
using testsupport::GenerateInChild;
using testsupport::Outcome;

using WriteProgramFilePosixTest = testsupport::GeneratorTest;

TEST_F(WriteProgramFilePosixTest, EntriesOfEveryKindMatchInAnyLetterCase) {
  Touch("lower.asc");
  Touch("UPPER.ASC");
  Touch("Mixed.aSc");
  Touch(".hidden.asc");
  Touch("notes.txt");
  Touch("a.asc.txt");
  ASSERT_EQ(mkdir((m_dir / "subdir.asc").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((m_dir / "plain-subdir").c_str(), 0755), 0);
  ASSERT_EQ(symlink("lower.asc", (m_dir / "link.asc").c_str()), 0);
  ASSERT_EQ(symlink("missing", (m_dir / "dangling.ASC").c_str()), 0);

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  const std::vector<std::string> expected = ListedPaths();
  EXPECT_EQ(expected.size(), 7u);
  EXPECT_EQ(ParseDrawingPaths(Output()), expected);
  EXPECT_EQ(report.drawingCount, 7u);
}

TEST_F(WriteProgramFilePosixTest, NewFileGetsTheModeOfAPlainCreate) {
  for (const mode_t mask : {022, 077, 002, 0}) {
    unlink((m_dir / "vornex.prg").c_str());
    const mode_t previous = umask(mask);
    const Report report = Generate();
    umask(previous);
    ASSERT_TRUE(report.Succeeded()) << report.error.reason;
    struct stat st;
    ASSERT_EQ(stat((m_dir / "vornex.prg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << "umask " << std::oct << mask;
  }
}

TEST_F(WriteProgramFilePosixTest, DirectoryTextIsNotCutWhateverItsLength) {
  const std::string level(250, 'd');
  std::string directory = m_dir.Path();
  Report report;
  {
    testsupport::ScopedWorkingDirectory inside(m_dir.Path());
    for (int i = 0; i < 20; ++i) {
      ASSERT_EQ(mkdir(level.c_str(), 0755), 0);
      ASSERT_EQ(chdir(level.c_str()), 0);
      directory += "/" + level;
    }
    WriteFile("deep.ASC", "drawing");
    report = WriteProgramFile();
    ASSERT_TRUE(report.Succeeded()) << report.error.reason;
    EXPECT_EQ(ReadFile("vornex.prg"), Block(directory, "deep.ASC") + kTrailerText);
  }
  EXPECT_GT(directory.size(), 4096u);
  EXPECT_EQ(report.directory, directory);
}

TEST_F(WriteProgramFilePosixTest, NamesThatWouldBreakTheFileAreLeftOutAndReported) {
  const std::vector<std::string> safe = {
      "front view.asc",                // a space
      "\xE5\x9B\xBE\xE7\xBA\xB8.asc",  // UTF-8 Chinese
      "\xCD\xBC\xD6\xBD.asc",          // GBK Chinese
      "\xFF\xFE.asc",                  // not valid in any encoding we know
      "it's $(x) & `y`.asc",           // shell-special, but harmless inside the quotes
  };
  const std::vector<std::pair<std::string, unsigned char>> unsafe = {
      {"say \"hi\".asc", '"'}, {"two\nE : END\r\nK: N \"x\".asc", '\n'},
      {"cr\r.asc", '\r'},      {"tab\t.asc", '\t'},
      {"esc\x1B.asc", 0x1B},   {"del\x7F.asc", 0x7F},
  };
  for (const auto& name : safe) Touch(name);
  for (const auto& [name, byte] : unsafe) Touch(name);

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  EXPECT_EQ(report.drawingCount, safe.size());
  std::set<std::string> written;
  for (const auto& path : ParseDrawingPaths(Output())) written.insert(path);
  std::set<std::string> expectedWritten;
  for (const auto& name : safe) expectedWritten.insert(m_dir / name);
  EXPECT_EQ(written, expectedWritten);
  std::set<std::pair<std::string, unsigned char>> leftOut;
  for (const auto& entry : report.leftOut) leftOut.insert({entry.name, entry.unsafeByte});
  EXPECT_EQ(leftOut,
            (std::set<std::pair<std::string, unsigned char>>(unsafe.begin(), unsafe.end())));
}

// Drawings found and none of them written: nothing is, the old file keeps its bytes, and what was
// left out stays in the report, a folder counted as a folder. A folder or a tree without drawings
// still gets the notice.
struct FoundCase {
  const char* label;
  bool recursive;
  std::vector<std::string> entries;  ///< made below the folder; a name ending in '/' is a folder
  Step step;
  std::size_t names;    ///< left out
  std::size_t folders;  ///< left out for their names, with all they hold
  std::size_t written;  ///< drawings
};

class WriteProgramFileFoundTest : public testsupport::GeneratorTest,
                                  public testing::WithParamInterface<FoundCase> {};

TEST_P(WriteProgramFileFoundTest, WritesNothingWhereNoDrawingFoundCanBeWritten) {
  const FoundCase& c = GetParam();
  for (const std::string& entry : c.entries) {
    std::filesystem::create_directories(std::filesystem::path(m_dir / entry).parent_path());
    if (entry.back() != '/') Touch(entry);
  }
  WriteFile(m_dir / "vornex.prg", "old");
  const auto before = ListNames(m_dir.Path());

  Report report;
  {
    testsupport::ScopedWorkingDirectory inside(m_dir.Path());
    Options options;
    options.recursive = c.recursive;
    report = WriteProgramFile(platform::SystemFileSystem(), options);
  }

  EXPECT_EQ(report.failedStep, c.step);
  EXPECT_EQ(report.leftOut.count, c.names + c.folders);
  EXPECT_EQ(report.leftOutFolders, c.folders);
  EXPECT_EQ(report.drawingCount, c.written);
  if (c.step == Step::kNothingWritable) {
    ExpectNothingChanged(before, "old");
    ASSERT_EQ(report.leftOut.size(), c.names + c.folders);
    std::size_t folders = 0;
    for (const auto& entry : report.leftOut) folders += entry.folder ? 1 : 0;
    EXPECT_EQ(folders, c.folders);
  } else if (c.written == 0) {
    EXPECT_EQ(Output(), kNoticeText + kTrailerText);
  } else {
    EXPECT_EQ(ParseDrawingPaths(Output()).size(), c.written);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Found, WriteProgramFileFoundTest,
    testing::Values(
        FoundCase{"OnlyUnsafeNames",
                  false,
                  {"a\nb.asc", "say \"x\".asc", "notes.txt"},
                  Step::kNothingWritable,
                  2,
                  0,
                  0},
        FoundCase{"AnEmptyFolder", false, {}, Step::kNone, 0, 0, 0},
        FoundCase{
            "AFolderWithoutDrawings", false, {"notes.txt", "a.asc.bak"}, Step::kNone, 0, 0, 0},
        // One folder's run walks no subfolder: one named so is no drawing found.
        FoundCase{"OneFolderBesideASubfolderOfAnUnsafeName",
                  false,
                  {"q\"1/A1.asc"},
                  Step::kNone,
                  0,
                  0,
                  0},
        FoundCase{"ATreeWhoseDrawingsAreAllInFoldersLeftOut",
                  true,
                  {"notes.txt", "q\"1/A1.asc", "c\x01/deeper/B1.asc", "empty/"},
                  Step::kNothingWritable,
                  0,
                  2,
                  0},
        FoundCase{"ATreeOfUnsafeNamesAndAFolderLeftOut",
                  true,
                  {"sub/x\ty.asc", "q\"1/A1.asc"},
                  Step::kNothingWritable,
                  1,
                  1,
                  0},
        // Told on a success too, as folders.
        FoundCase{
            "ATreeWithOneFolderWritten", true, {"q\"1/A1.asc", "ok/B1.asc"}, Step::kNone, 0, 1, 1},
        FoundCase{"ATreeWithoutDrawings", true, {"a/notes.txt", "b/"}, Step::kNone, 0, 0, 0}),
    [](const testing::TestParamInfo<FoundCase>& row) { return row.param.label; });

// However many names a folder holds, the report keeps a bounded list of each kind and the number.
TEST_F(WriteProgramFilePosixTest, ListsOfNamesAreBoundedAndCountedInFull) {
  constexpr std::size_t kMany = Report::kMaxNamesKept + 50;
  for (std::size_t i = 0; i < kMany; ++i) {
    Touch("quote\"" + std::to_string(i) + ".asc");
    Touch("space " + std::to_string(i) + ".asc");
  }

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  EXPECT_EQ(report.drawingCount, kMany);
  EXPECT_EQ(report.leftOut.size(), Report::kMaxNamesKept);
  EXPECT_EQ(report.leftOut.count, kMany);
  EXPECT_EQ(report.namesIdeasRejects.size(), Report::kMaxNamesKept);
  EXPECT_EQ(report.namesIdeasRejects.count, kMany);
  for (const auto& entry : report.leftOut) EXPECT_EQ(entry.name.rfind("quote\"", 0), 0u);
}

TEST_F(WriteProgramFilePosixTest, WorkingDirectoryThatCannotBeQuotedIsAFailure) {
  const std::string bad = m_dir / "a\"b";
  ASSERT_EQ(mkdir(bad.c_str(), 0755), 0);
  WriteFile(bad + "/A1.asc", "drawing");

  testsupport::ScopedWorkingDirectory inside(bad);
  const Report report = WriteProgramFile();

  EXPECT_EQ(report.failedStep, Step::kUnsafeDirectory);
  EXPECT_EQ(report.unsafeByte, '"');
  EXPECT_EQ(ListNames(bad), (std::set<std::string>{"A1.asc"}));
}

TEST_F(WriteProgramFilePosixTest, RemovedWorkingDirectoryIsAFailure) {
  const std::string gone = m_dir / "gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);

  testsupport::ScopedWorkingDirectory inside(gone);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  const Report report = WriteProgramFile();

  EXPECT_EQ(report.failedStep, Step::kReadDirectory);
  EXPECT_EQ(report.error.code, ENOENT);
  EXPECT_FALSE(report.error.reason.empty());
}

TEST_F(WriteProgramFilePosixTest, SymbolicLinkIsReplacedAndItsTargetNeverWritten) {
  Touch("A1.asc");
  WriteFile(m_dir / "target.txt", "not to be touched");
  ASSERT_EQ(symlink("target.txt", (m_dir / "vornex.prg").c_str()), 0);

  ASSERT_TRUE(Generate().Succeeded());

  struct stat st;
  ASSERT_EQ(lstat((m_dir / "vornex.prg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(Output(), Block(m_dir.Path(), "A1.asc") + kTrailerText);
  EXPECT_EQ(ReadFile(m_dir / "target.txt"), "not to be touched");
}

TEST_F(WriteProgramFilePosixTest, HardLinkKeepsTheOldContentAndTheNameGetsTheNew) {
  Touch("A1.asc");
  WriteFile(m_dir / "vornex.prg", "old");
  ASSERT_EQ(link((m_dir / "vornex.prg").c_str(), (m_dir / "kept.txt").c_str()), 0);

  ASSERT_TRUE(Generate().Succeeded());

  EXPECT_EQ(Output(), Block(m_dir.Path(), "A1.asc") + kTrailerText);
  EXPECT_EQ(ReadFile(m_dir / "kept.txt"), "old");
}

// The replaced file keeps what its owner gave it, whoever runs the generator and whatever the
// umask.
struct KeptModeCase {
  const char* label;
  mode_t mode;
  bool ownedByNobody;
  bool runAsNobody;
  mode_t umask;
};

class KeptModeTest : public WriteProgramFilePosixTest,
                     public testing::WithParamInterface<KeptModeCase> {};

TEST_P(KeptModeTest, ReplacedFileKeepsItsModeOwnerAndGroup) {
  VORNEX_REQUIRE_ROOT();
  const KeptModeCase& c = GetParam();
  Touch("A1.asc");
  const std::string file = m_dir / "vornex.prg";
  WriteFile(file, "old");
  ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
  const unsigned owner = c.ownedByNobody ? testsupport::kNobodyId : 0;
  ASSERT_EQ(chown(file.c_str(), owner, owner), 0);
  if (c.runAsNobody) {
    ASSERT_EQ(chown(m_dir.Path().c_str(), testsupport::kNobodyId, testsupport::kNobodyId), 0);
  }

  ASSERT_EQ(GenerateInChild(m_dir.Path(), {c.runAsNobody, RLIM_INFINITY, c.umask}),
            Outcome(Step::kNone, 0));

  struct stat st;
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
  EXPECT_EQ(st.st_uid, owner);
  EXPECT_EQ(st.st_gid, owner);
  EXPECT_EQ(Output(), Block(m_dir.Path(), "A1.asc") + kTrailerText);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, KeptModeTest,
    testing::Values(KeptModeCase{"PrivateFileOfNobodyReplacedByRoot", 0600, true, false, 022},
                    KeptModeCase{"SharedFileReplacedUnderATightUmask", 0664, false, false, 077},
                    KeptModeCase{"NobodysOwnFileReplacedByNobody", 0640, true, true, 0}),
    [](const testing::TestParamInfo<KeptModeCase>& row) { return row.param.label; });

TEST_F(WriteProgramFilePosixTest, FileOfAnotherOwnerKeepsAtLeastItsGroup) {
  VORNEX_REQUIRE_ROOT();
  // Nobody, a member of group 100, may write root's file through that group, but may not give
  // the new file to root: it becomes nobody's, in group 100 still.
  constexpr unsigned kGroup = 100;
  Touch("A1.asc");
  const std::string file = m_dir / "vornex.prg";
  WriteFile(file, "old");
  ASSERT_EQ(chown(file.c_str(), 0, kGroup), 0);
  ASSERT_EQ(chmod(file.c_str(), 0660), 0);
  ASSERT_EQ(chown(m_dir.Path().c_str(), testsupport::kNobodyId, testsupport::kNobodyId), 0);

  ChildSetup setup;
  setup.asNobody = true;
  setup.extraGroup = kGroup;
  ASSERT_EQ(GenerateInChild(m_dir.Path(), setup), Outcome(Step::kNone, 0));

  struct stat st;
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(st.st_uid, testsupport::kNobodyId);
  EXPECT_EQ(st.st_gid, kGroup);
}

// On a file system that keeps no modes (FAT, exFAT, SSHFS to either), fchmod() fails; the kernel
// is made to fail it here. The replacement goes on where the new file grants no one more than the
// old one did, and is refused, changing nothing, where it would open the file up.
struct ModesNotKeptCase {
  const char* label;
  int fchmodError;
  mode_t oldMode;
  Step step;  ///< kNone: replaced, with the mode the new file was created with (0644)
};

class ModesNotKeptTest : public WriteProgramFilePosixTest,
                         public testing::WithParamInterface<ModesNotKeptCase> {};

TEST_P(ModesNotKeptTest, PermissionsThatCannotBeKeptAreNoFailureUnlessTheyWouldGrantMore) {
  const ModesNotKeptCase& c = GetParam();
  Touch("A1.asc");
  const std::string file = m_dir / "vornex.prg";
  WriteFile(file, "old");
  ASSERT_EQ(chmod(file.c_str(), c.oldMode), 0);
  const auto before = ListNames(m_dir.Path());
  ChildSetup setup;
  setup.umask = 022;
  setup.fchmodError = c.fchmodError;

  const std::string outcome = GenerateInChild(m_dir.Path(), setup);
  VORNEX_REQUIRE(outcome.find("<child did not exit cleanly: 2048>") == std::string::npos,
                 "the kernel refuses a seccomp filter here");

  struct stat st;
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  if (c.step == Step::kNone) {
    EXPECT_EQ(outcome, Outcome(Step::kNone, 0));
    EXPECT_EQ(Output(), Block(m_dir.Path(), "A1.asc") + kTrailerText);
    EXPECT_EQ(ListNames(m_dir.Path()), before);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << std::oct << st.st_mode;  // as it was created
  } else {
    EXPECT_EQ(outcome, Outcome(c.step, c.fchmodError));
    ExpectNothingChanged(before, "old");
    EXPECT_EQ(st.st_mode & 07777, c.oldMode) << std::oct << st.st_mode;
  }
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, ModesNotKeptTest,
    testing::Values(
        // A file of 0664 replaced by one of 0644 under umask 022: no one may do more.
        ModesNotKeptCase{"NotImplemented", ENOSYS, 0664, Step::kNone},
        ModesNotKeptCase{"NotPermitted", EPERM, 0664, Step::kNone},
        ModesNotKeptCase{"NotSupported", EOPNOTSUPP, 0664, Step::kNone},
        ModesNotKeptCase{"InvalidArgument", EINVAL, 0664, Step::kNone},
        // The mode is already the old one's: not even asked, so not even an I/O error stops it.
        ModesNotKeptCase{"AlreadyRightIsNotAsked", EIO, 0644, Step::kNone},
        // A private file would become readable by all.
        ModesNotKeptCase{"PrivateFileWouldBeOpenedUp", ENOSYS, 0600, Step::kKeepPermissions},
        ModesNotKeptCase{"PrivateFileOnFatWouldBeOpenedUp", EPERM, 0640, Step::kKeepPermissions},
        // Any other failure is a failure.
        ModesNotKeptCase{"OtherErrorsStayFailures", EIO, 0664, Step::kKeepPermissions}),
    [](const testing::TestParamInfo<ModesNotKeptCase>& row) { return row.param.label; });

// An SMB client refuses to replace a file that another program holds open, with EBUSY; the
// kernel refuses the same way to rename over a mount point, which stands in for it here.
TEST_F(WriteProgramFilePosixTest, FileHeldOpenIsToldAsSuchAndNothingChanges) {
  VORNEX_REQUIRE_ROOT();
  Touch("A1.asc");
  WriteFile(m_dir / "vornex.prg", "old");
  const auto before = ListNames(m_dir.Path());
  ChildSetup setup;
  setup.oldFileBusy = true;

  EXPECT_EQ(GenerateInChild(m_dir.Path(), setup), Outcome(Step::kFileInUse, EBUSY));

  ExpectNothingChanged(before, "old");
}

// Tests run as root, who may write anything: these run the generator as "nobody".
struct PermissionCase {
  const char* label;
  mode_t directoryMode;
  bool directoryOwnedByNobody;
  Step step;
};

class PermissionTest : public WriteProgramFilePosixTest,
                       public testing::WithParamInterface<PermissionCase> {};

TEST_P(PermissionTest, RefusedAccessIsAFailureAndChangesNothing) {
  VORNEX_REQUIRE_ROOT();
  const PermissionCase& c = GetParam();
  Touch("A1.asc");
  WriteFile(m_dir / "vornex.prg", "old");
  chmod((m_dir / "vornex.prg").c_str(), c.directoryOwnedByNobody ? 0644 : 0666);
  const auto before = ListNames(m_dir.Path());
  ASSERT_EQ(chmod(m_dir.Path().c_str(), c.directoryMode), 0);
  if (c.directoryOwnedByNobody) {
    ASSERT_EQ(chown(m_dir.Path().c_str(), testsupport::kNobodyId, testsupport::kNobodyId), 0);
  }

  EXPECT_EQ(GenerateInChild(m_dir.Path(), {true}), Outcome(c.step, EACCES));

  ExpectNothingChanged(before, "old");
}

INSTANTIATE_TEST_SUITE_P(
    Nobody, PermissionTest,
    testing::Values(PermissionCase{"DirectoryNotWritable", 0755, false, Step::kCreateFile},
                    PermissionCase{"OldFileNotWritable", 0755, true, Step::kOldFileProtected},
                    PermissionCase{"DirectoryNotListable", 0333, false, Step::kListDirectory}),
    [](const testing::TestParamInfo<PermissionCase>& row) { return row.param.label; });

}  // namespace
}  // namespace programfile
