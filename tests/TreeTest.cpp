// The walk of a tree: vornexgen -r on real trees, each row checked against a listing made here by
// other means (std::filesystem, recursion) and what the user was told; and the generator's walk
// through faults no real file system gives on cue, and the progress it tells.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "programfile/WriteProgramFile.h"
#include "support/CutShortListing.h"
#include "support/ForwardingFileSystem.h"
#include "support/ProgramFileText.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Filled;
using testsupport::ParseDrawingPaths;
using testsupport::ReadFile;
using testsupport::RunOptions;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;

// Run as a child process, never linked in, so the tests that use it see what a user sees. Rows run
// as nobody use a copy of its bytes instead.
const std::string kProgram = VORNEXGEN_PATH;

// The length check comes first because `size() - 4` is unsigned and would wrap round for a name
// such as "a". Just the last four bytes are folded, so "A2.ASC" counts and so does a bare ".asc".
// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes beyond ASCII have where char is signed.
bool EndsInAsc(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".asc";
}

// Judges bytes, not characters. Without the cast, a UTF-8 byte such as 0xE9 would be negative
// where char is signed, pass for a control character and have the name refused. A line feed (0x0A)
// in a name refuses it, a space (0x20) does not.
bool Carried(const std::string& name) {
  for (const char c : name) {
    if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// What the file must list: a folder's drawings in its listing's order, then each subfolder the
// same way; links listed where they match, never entered; a folder that cannot be read, or whose
// name the file cannot carry, left out.
void Expected(const fs::path& folder, std::vector<std::string>& paths) {
  // With an error code the iterator reports a folder it cannot open instead of throwing, and the
  // return below then makes that folder add nothing to the list.
  std::error_code error;
  // Kept back until the loop is over, so that every drawing of a folder stands before the first
  // one of its subfolders, even where the listing mixes the two.
  std::vector<fs::path> subfolders;
  fs::directory_iterator entries(folder, error);
  if (error) return;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    // is_directory follows links, so the link test has to stand beside it. Without it a link such
    // as `a/up` to `..` would send the recursion round and round.
    const bool isFolder = !entry.is_symlink() && entry.is_directory();
    // Every path below such a folder would contain its name, so it is dropped before it can reach
    // either list, and all it holds goes with it.
    if (isFolder && !Carried(name)) continue;
    if (isFolder) subfolders.push_back(entry.path());
    // Not an alternative to the folder test above: a folder called "old.asc" is put in both lists,
    // once as a drawing and once as a folder to walk. A link is judged by its name alone.
    if (EndsInAsc(name) && Carried(name) && name != "vornex.prg") {
      paths.push_back(entry.path().string());
    }
  }
  for (const fs::path& subfolder : subfolders) Expected(subfolder, paths);
}

// The warnings for names that stand in more than one folder, in the order the second folder of
// each is met; letter case counts for nothing.
std::vector<std::string> SameNameWarnings(const std::vector<std::string>& paths) {
  // What is known of one folded name. `folders` grows by one for each further folder that holds
  // the name, and its size is the number the warning gives.
  struct Seen {
    // Comparing with the latest folder is enough to notice a repeat, because Expected gives all
    // drawings of one folder in a row.
    std::string lastFolder;
    // Starts as the first spelling met, is replaced by the one in the second folder and then
    // stays. It is the spelling the warning shows.
    std::string shownName;
    std::vector<std::string> folders;
  };
  // A vector searched from the front, not a map, so the names keep the order they were met in. The
  // trees here are small enough for that.
  std::vector<std::pair<std::string, Seen>> seen;  // by folded name, in order first met
  std::vector<std::string> order;                  // folded names, as their second folder is met
  for (const std::string& path : paths) {
    const fs::path p(path);
    const std::string name = p.filename().string();
    const std::string folder = p.parent_path().string();
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto at =
        std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == folded; });
    if (at == seen.end()) {
      seen.push_back({folded, {folder, name, {folder}}});
      continue;
    }
    // Two spellings in the same folder are not two folders. That case has a warning of its own,
    // which SameNameInOneFolderTest checks.
    if (at->second.lastFolder == folder) continue;
    // A size of one here means that the second folder is being met, which happens once for each
    // name, so each gets one warning. With x/A1.asc, y/a1.ASC and z/A1.asc listed in that order, y
    // puts "A1.ASC" into `order` and makes "a1.ASC" the name shown; z just raises the count to 3.
    if (at->second.folders.size() == 1) {
      order.push_back(folded);
      at->second.shownName = name;
    }
    at->second.folders.push_back(folder);
    at->second.lastFolder = folder;
  }
  std::vector<std::string> lines;
  for (const std::string& folded : order) {
    // The search cannot fail, since `order` holds only names that were found in `seen`. The
    // reference points into `seen`, which no longer changes at this point.
    const auto& same = std::find_if(seen.begin(), seen.end(), [&](const auto& s) {
                         return s.first == folded;
                       })->second;
    std::string folders;
    for (const std::string& folder : same.folders)
      folders += (folders.empty() ? "" : ", ") + folder;
    lines.push_back("warning: the name '" + same.shownName + "' stands in " +
                    std::to_string(same.folders.size()) + " folders (" + folders +
                    "); I-Deas writes their CGM files under one name, each over the other");
  }
  return lines;
}

// Makes the parent folders too, so a row can describe a whole tree by naming its files. Folders
// that exist already are no error.
void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  WriteFile(path.string(), "drawing");
}

// One tree and what the program must say about it. Paths the file must hold are not given here:
// the test works them out with Expected, because their order is the file system's.
struct TreeCase {
  const char* label;
  // Gets an empty folder one level below the temporary one, so a row can also put things outside
  // the tree, next to `root`, and have them removed with the rest.
  std::function<void(const fs::path& root)> build;
  /// What the user is told on standard error, one line each, @DIR@ for the tree's top.
  std::vector<std::string> told;
  // Compared whole, after @DIR@ is filled in. The folders it counts are those that gave a drawing,
  // not all that were walked.
  const char* summary;  ///< standard output
  // For rows that take away permissions: root reads a folder whatever its mode, so "Permission
  // denied" can be met only as another user.
  bool asNobody = false;
};

class TreeTest : public testing::TestWithParam<TreeCase> {};

// Builds the tree, lists it by Expected before the program runs, then compares the exit code, both
// outputs and the paths in the file. The list is taken under the same user as the run, so that
// both are refused the same folders.
TEST_P(TreeTest, ListsTheTreeAndTellsWhatItLeftOut) {
  const TreeCase& c = GetParam();
  if (c.asNobody) {
    VORNEX_REQUIRE_ROOT();
  }
  TempDir dir;
  const fs::path root = dir / "tree";
  fs::create_directory(root);
  c.build(root);
  RunOptions options;
  std::string program = kProgram;
  TempDir bin;
  if (c.asNobody) {
    // The tree, and a copy of the program, where nobody may reach them.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(bin.Path().c_str(), 0755), 0);
    // Just the top changes hands, because the program must create its file there. Folders below it
    // keep root as owner, so taking all their permissions away does close them to nobody.
    ASSERT_EQ(chown(root.c_str(), testsupport::kNobodyId, testsupport::kNobodyId), 0);
    program = bin / "vornexgen";
    // The copy carries the bytes but not the mode, so the execute permission has to be set again
    // below.
    WriteFile(program, ReadFile(kProgram));
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    options.asNobody = true;
  }
  std::vector<std::string> expected;
  // Listed as the program's user sees the tree.
  if (c.asNobody) {
    // Changes the effective user alone. The real user is still root, and that is what lets the
    // process switch back after the listing.
    ASSERT_EQ(seteuid(testsupport::kNobodyId), 0);
  }
  Expected(root, expected);
  if (c.asNobody) {
    ASSERT_EQ(seteuid(0), 0);
  }

  const auto result = RunProgram(program, {"-r", root.string()}, "/", options);

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, Filled(c.summary, {{"@DIR@", root.string()}}));
  // In the walk's order, which is the listing's: compared as a set.
  std::vector<std::string> told;
  for (const std::string& line : c.told) {
    told.push_back("vornexgen: " + Filled(line, {{"@DIR@", root.string()}}));
  }
  // Worked out from the expected paths instead of written in the rows: which spelling is shown,
  // and the order of the folders, depend on the order the file system lists them in.
  for (const std::string& line : SameNameWarnings(expected)) told.push_back("vornexgen: " + line);
  std::vector<std::string> said;
  // Cuts the text at each line feed and leaves the line feed out. A name with a line feed in it
  // does not upset this, because the message shows that byte as \x0A.
  for (std::size_t at = 0, end; (end = result.err.find('\n', at)) != std::string::npos;
       at = end + 1) {
    said.push_back(result.err.substr(at, end - at));
  }
  // Sorted vectors, unlike sets, keep repeats, so a warning given twice still counts as a
  // difference.
  std::sort(told.begin(), told.end());
  std::sort(said.begin(), said.end());
  EXPECT_EQ(said, told);
  const std::string file = ReadFile((root / "vornex.prg").string());
  // Compared unsorted: the order of the drawings is part of what the program must get right.
  EXPECT_EQ(ParseDrawingPaths(file), expected);
  if (expected.empty()) {
    // With no drawing at all the file is still written, and holds the notice directly followed by
    // the trailer.
    EXPECT_EQ(file, testsupport::kNoticeText + testsupport::kTrailerText);
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root)) {
    left.push_back(entry.path().filename().string());
  }
  // Looks in the top folder alone, where the program file is written.
  for (const std::string& name : left) {
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left behind: " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, TreeTest,
    testing::Values(
        TreeCase{"NestedFolders",
                 [](const fs::path& root) {
                   // Five drawings from four folders: the top, assembly, parts and deeper.
                   // `project` itself holds just a text file and is not counted.
                   Touch(root / "top.asc");
                   Touch(root / "project/assembly/A1.asc");
                   Touch(root / "project/assembly/A2.ASC");
                   Touch(root / "project/parts/P1.asc");
                   Touch(root / "project/parts/deeper/P2.asc");
                   Touch(root / "project/notes.txt");
                 },
                 {},
                 "Wrote @DIR@/vornex.prg with 5 drawings from 4 folders.\n"},
        // A folder is a drawing where its name says so, and is walked all the same.
        TreeCase{"FolderNamedLikeADrawing",
                 [](const fs::path& root) {
                   // Three drawings: the folder old.asc itself, in.asc and x.asc. They come from
                   // three folders, since the top counts for holding old.asc.
                   Touch(root / "old.asc/in.asc");
                   Touch(root / "old.asc/more/x.asc");
                 },
                 {},
                 "Wrote @DIR@/vornex.prg with 3 drawings from 3 folders.\n"},
        TreeCase{"LinkToAParentIsNoLoop",
                 [](const fs::path& root) {
                   // `here.asc` is listed for its name, `up` is not, and neither is entered. That
                   // leaves two drawings, both from the folder `a`.
                   Touch(root / "a/A1.asc");
                   fs::create_directory_symlink("..", root / "a/up");
                   fs::create_directory_symlink(".", root / "a/here.asc");
                 },
                 {},
                 "Wrote @DIR@/vornex.prg with 2 drawings from 1 folder.\n"},
        TreeCase{"LinkOutOfTheTreeListedNotWalked",
                 [](const fs::path& root) {
                   // Both links lead to the same outside folder, and just the one whose name ends
                   // in .asc is listed. O1.asc must not appear under either.
                   Touch(root / "A1.asc");
                   Touch(root.parent_path() / "outside/O1.asc");
                   fs::create_directory_symlink(root.parent_path() / "outside", root / "out.asc");
                   fs::create_directory_symlink(root.parent_path() / "outside", root / "out");
                 },
                 {},
                 "Wrote @DIR@/vornex.prg with 2 drawings from 1 folder.\n"},
        TreeCase{"FolderThatCannotBeRead",
                 [](const fs::path& root) {
                   Touch(root / "A1.asc");
                   Touch(root / "open/B1.asc");
                   Touch(root / "closed/C1.asc");
                   fs::permissions(root / "closed", fs::perms::none);
                   // Set openly so that nobody can read this folder whatever umask the test runs
                   // under. The one refusal left is then `closed`.
                   fs::permissions(root / "open", fs::perms::all);
                 },
                 {"left out the folder 'closed', which could not be read: Permission denied"},
                 "Wrote @DIR@/vornex.prg with 2 drawings from 2 folders; 1 folder could not be "
                 "read.\n",
                 true},
        // What is missing is said first, whether anything was found elsewhere or not.
        TreeCase{"NoDrawingInTheFoldersThatCouldBeRead",
                 [](const fs::path& root) {
                   Touch(root / "open/readme.txt");
                   Touch(root / "closed/C1.asc");
                   Touch(root / "shut/S1.asc");
                   fs::permissions(root / "closed", fs::perms::none);
                   fs::permissions(root / "shut", fs::perms::none);
                   fs::permissions(root / "open", fs::perms::all);
                 },
                 {"left out the folder 'closed', which could not be read: Permission denied",
                  "left out the folder 'shut', which could not be read: Permission denied"},
                 "Wrote @DIR@/vornex.prg with no drawings: none found in the folders that could "
                 "be read; 2 folders could not be read.\n",
                 true},
        TreeCase{"FoldersUnreadAndLeftOutForTheirNames",
                 [](const fs::path& root) {
                   // The summary keeps the two reasons apart: `closed` counts as unread, the two
                   // folders with a quote in their names as left out. The latter are told by name
                   // alone, without their contents.
                   Touch(root / "A1.asc");
                   Touch(root / "closed/C1.asc");
                   Touch(root / "q\"1/Q1.asc");
                   Touch(root / "q\"2/Q2.asc");
                   fs::permissions(root / "closed", fs::perms::none);
                 },
                 {"left out the folder 'closed', which could not be read: Permission denied",
                  "left out the folder 'q\"1' and all it holds: its name holds a double quote, "
                  "which the program file cannot carry",
                  "left out the folder 'q\"2' and all it holds: its name holds a double quote, "
                  "which the program file cannot carry"},
                 "Wrote @DIR@/vornex.prg with 1 drawing from 1 folder; 1 folder could not be "
                 "read; 2 folders were left out for their names.\n",
                 true},
        TreeCase{"NamesTheFileCannotCarryDeepDown",
                 [](const fs::path& root) {
                   // Of the four files just ok.asc can be written. The two file names are told but
                   // have no place in the summary, while the folder left out is counted there.
                   Touch(root / "a/b/c/ok.asc");
                   Touch(root / "a/b/c/say \"no\".asc");
                   Touch(root / "a/b/c/two\nlines.asc");
                   Touch(root / "a/b/quo\"te/hidden.asc");
                 },
                 {"left out 'a/b/c/say \"no\".asc': its name holds a double quote, which the "
                  "program file cannot carry",
                  "left out 'a/b/c/two\\x0Alines.asc': its name holds a control character (0x0A), "
                  "which the program file cannot carry",
                  "left out the folder 'a/b/quo\"te' and all it holds: its name holds a double "
                  "quote, which the program file cannot carry"},
                 "Wrote @DIR@/vornex.prg with 1 drawing from 1 folder; 1 folder was left out for "
                 "its name.\n"},
        TreeCase{"SameNameInThreeFolders",
                 [](const fs::path& root) {
                   // No warning is given in this row because the test adds it from
                   // SameNameWarnings. B1.asc stands in one folder and must cause none.
                   Touch(root / "x/A1.asc");
                   Touch(root / "y/a1.ASC");
                   Touch(root / "z/A1.asc");
                   Touch(root / "z/B1.asc");
                 },
                 {},
                 "Wrote @DIR@/vornex.prg with 4 drawings from 3 folders.\n"},
        TreeCase{"PathsIDeasDoesNotTake",
                 [](const fs::path& root) {
                   // The outer folder's warning also covers the folder inside it, which gets none
                   // of its own. "B 1.asc" is still told by itself, because the space in its own
                   // name would be refused in any folder.
                   Touch(root / "\xE9\xA1\xB9\xE7\x9B\xAE/\xE6\x80\xBB/A1.asc");
                   Touch(root / "\xE9\xA1\xB9\xE7\x9B\xAE/B 1.asc");
                   Touch(root / "plain/C1.asc");
                 },
                 {"warning: the folder '\xE9\xA1\xB9\xE7\x9B\xAE' holds a space or a character "
                  "beyond printable ASCII; I-Deas does not accept its drawings' paths",
                  "warning: the name '\xE9\xA1\xB9\xE7\x9B\xAE/B 1.asc' holds a space or a "
                  "character beyond printable ASCII; I-Deas does not accept it"},
                 "Wrote @DIR@/vornex.prg with 3 drawings from 3 folders.\n"},
        TreeCase{"ThreeHundredLevels",
                 [](const fs::path& root) {
                   // The remainder is 99 at levels 99, 199 and 299, so drawings stand 100, 200 and
                   // 300 folders deep. The whole path stays within what one system call takes;
                   // TreeDepthTest goes beyond that.
                   fs::path at = root;
                   for (int level = 0; level < 300; ++level) {
                     at /= "d";
                     if (level % 100 == 99) Touch(at / ("L" + std::to_string(level) + ".asc"));
                   }
                   fs::create_directories(at);
                 },
                 {},
                 "Wrote @DIR@/vornex.prg with 3 drawings from 3 folders.\n"},
        TreeCase{"NoDrawingAnywhere",
                 [](const fs::path& root) {
                   Touch(root / "a/b/readme.txt");
                   fs::create_directories(root / "c");
                 },
                 {},
                 "Wrote @DIR@/vornex.prg with no drawings (no .asc files found in the folder or "
                 "below it).\n"}),
    [](const testing::TestParamInfo<TreeCase>& row) { return row.param.label; });

}  // namespace

namespace {

// A bind mount of a folder inside itself: the one way on Linux to meet a folder twice on one path
// without a link. Undone before the tree is removed, which would otherwise go round it.
class BindMount {
 public:
  BindMount(const std::string& from, const std::string& onto) : m_onto(onto) {
    // For MS_BIND the kernel ignores the file system type and the data, hence the null pointers.
    m_mounted = mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) == 0;
    // Kept at once, because later calls may overwrite errno before Error is asked. It has a
    // meaning only when Mounted is false.
    m_error = errno;
  }
  // Unmounts only what this object mounted. MNT_DETACH takes the mount out of the tree even while
  // something still uses it, so the folder can be removed afterwards.
  ~BindMount() {
    if (m_mounted) umount2(m_onto.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same place a second time when destroyed.
  BindMount(const BindMount&) = delete;
  BindMount& operator=(const BindMount&) = delete;
  bool Mounted() const { return m_mounted; }
  std::string Error() const { return std::strerror(m_error); }

 private:
  std::string m_onto;
  bool m_mounted = false;
  int m_error = 0;
};

TEST(TreeBindMountTest, AFolderMetTwiceOnOnePathIsWalkedOnceAndTold) {
  VORNEX_REQUIRE_ROOT();
  TempDir dir;
  Touch(fs::path(dir.Path()) / "A1.asc");
  Touch(fs::path(dir.Path()) / "sub/B1.asc");
  fs::create_directory(dir / "sub/again");
  // Declared after `dir`, so it is destroyed before it and the mount is gone when the temporary
  // folder is removed. Walking into sub/again would lead back to the top, with A1.asc and sub in
  // it once more.
  BindMount bind(dir.Path(), dir / "sub/again");
  VORNEX_REQUIRE(bind.Mounted(), "needs a bind mount: " + bind.Error());

  const auto result = RunProgram(kProgram, {"-r", dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err,
            "vornexgen: the folder 'sub/again' was reached before by another path (a bind "
            "mount, or a share mounted twice); it was walked once\n");
  // The order is certain here: the top's own drawing comes first, then the one in its single
  // subfolder.
  EXPECT_EQ(ParseDrawingPaths(ReadFile(dir / "vornex.prg")),
            (std::vector<std::string>{dir / "A1.asc", dir / "sub/B1.asc"}));
}

// A folder reached again off its own path: beside it, inside a sibling, or the same one mounted
// twice. Whichever of its paths the listing gives first is walked, the other told.
struct MountCase {
  const char* label;
  std::vector<const char*> drawings;  ///< below the temporary folder; the tree is "tree"
  std::vector<std::pair<const char*, const char*>> binds;  ///< from, onto
  std::vector<std::string> paths;  ///< below the tree's top: the two paths of the folder
};

class TreeMountTest : public testing::TestWithParam<MountCase> {};

TEST_P(TreeMountTest, AFolderReachedAgainByAnotherPathIsWalkedOnceAndTold) {
  VORNEX_REQUIRE_ROOT();
  const MountCase& c = GetParam();
  TempDir dir;
  const fs::path top = fs::path(dir.Path()) / "tree";
  for (const char* drawing : c.drawings) Touch(fs::path(dir.Path()) / drawing);
  // Declared after `dir`, so the mounts are undone before its folders are removed. Held by pointer
  // because a BindMount can be neither copied nor moved into the vector.
  std::vector<std::unique_ptr<BindMount>> binds;
  for (const auto& [from, onto] : c.binds) {
    // A mount needs an existing folder to stand on. The drawings were made first, so what is bound
    // is already filled.
    fs::create_directories(fs::path(dir.Path()) / onto);
    binds.push_back(std::make_unique<BindMount>(dir / from, dir / onto));
    VORNEX_REQUIRE(binds.back()->Mounted(), "needs a bind mount: " + binds.back()->Error());
  }
  // Each drawing file once, by its identity, however many paths reach it.
  std::set<std::pair<dev_t, ino_t>> drawings;
  // A bind mount shows the same device and inode numbers under each path, so the set folds the
  // repeats. In the first row five paths lead to drawings, but the set holds three files: top.asc,
  // S1.asc and D1.asc. The iterator comes to an end because no row mounts a folder inside itself.
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    struct stat status {};
    if (EndsInAsc(entry.path().filename().string()) && stat(entry.path().c_str(), &status) == 0)
      drawings.insert({status.st_dev, status.st_ino});
  }

  const auto result = RunProgram(kProgram, {"-r", top.string()}, "/");

  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::set<std::pair<dev_t, ino_t>> listed;
  const auto paths = ParseDrawingPaths(ReadFile(top / "vornex.prg"));
  for (const std::string& path : paths) {
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0) << path;
    // The insertion fails if the same file was listed before under another path. Comparing the two
    // sets afterwards finds what was missed.
    EXPECT_TRUE(listed.insert({status.st_dev, status.st_ino}).second) << "listed twice: " << path;
  }
  EXPECT_EQ(listed, drawings);
  const auto told = [](const std::string& path) {
    return "vornexgen: the folder '" + path +
           "' was reached before by another path (a bind mount, or a share mounted twice); it "
           "was walked once\n";
  };
  // Comparing the whole of standard error also shows that one line was told and no more. In the
  // second row it names b/inner if `a` was walked first, and `a` otherwise.
  EXPECT_TRUE(result.err == told(c.paths[0]) || result.err == told(c.paths[1])) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, TreeMountTest,
    testing::Values(MountCase{"BesideItsOriginal",
                              {"tree/top.asc", "tree/sub/S1.asc", "tree/sub/deep/D1.asc"},
                              {{"tree/sub", "tree/x"}},
                              {"sub", "x"}},
                    MountCase{"SiblingInsideAnotherFolder",
                              {"tree/a/A1.asc", "tree/b/B1.asc"},
                              {{"tree/a", "tree/b/inner"}},
                              {"a", "b/inner"}},
                    MountCase{"OneFolderThroughTwoMounts",
                              {"tree/top.asc", "outside/O1.asc", "outside/deep/O2.asc"},
                              {{"outside", "tree/m1"}, {"outside", "tree/m2"}},
                              {"m1", "m2"}}),
    [](const testing::TestParamInfo<MountCase>& row) { return row.param.label; });

// Names that differ only in letter case in one folder: their CGM files take one name. Told in a
// run of that folder and in a tree's, and every drawing still listed.
struct OneFolderNamesCase {
  const char* label;
  std::vector<std::string> args;
  const char* folder;  ///< below the top, where the names stand; "" for the top
};

class SameNameInOneFolderTest : public testing::TestWithParam<OneFolderNamesCase> {};

TEST_P(SameNameInOneFolderTest, IsToldAndEveryDrawingListed) {
  const OneFolderNamesCase& c = GetParam();
  TempDir dir;
  const fs::path top = fs::path(dir.Path()) / "dwg";
  // With an empty name, `/` would add a trailing separator to the path, and the folder in the
  // expected warning would no longer match.
  const fs::path folder = *c.folder == '\0' ? top : top / c.folder;
  Touch(top / "T1.asc");
  // a1.txt differs from the others by its ending and must not raise the number of names above 2.
  for (const char* name : {"A1.asc", "a1.ASC", "B1.asc", "a1.txt"}) Touch(folder / name);
  // Where letter case is not told apart, writing a1.ASC would write into A1.asc, and there would
  // be no two names to test.
  VORNEX_REQUIRE(testsupport::ListNames(folder.string()).count("a1.ASC") == 1 &&
                     testsupport::ListNames(folder.string()).count("A1.asc") == 1,
                 "needs a file system that tells letter case apart");
  std::vector<std::string> expected;
  // Serves the run without -r as well, since in that row the top has no subfolders to descend
  // into.
  Expected(top, expected);
  std::vector<std::string> twins;  // in the listing's order
  // The warning gives the two spellings in the order the folder lists them, so they are picked
  // from the expected paths, not written down here.
  for (const std::string& path : expected) {
    const std::string name = fs::path(path).filename().string();
    if (name == "A1.asc" || name == "a1.ASC") twins.push_back(name);
  }
  ASSERT_EQ(twins.size(), 2u);
  std::vector<std::string> args = c.args;
  args.push_back(top.string());

  const auto result = RunProgram(kProgram, args, "/");

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "vornexgen: warning: 2 names in the folder " + folder.string() +
                            " differ only in letter case (" + twins[0] + ", " + twins[1] +
                            "); I-Deas writes their CGM files under one name, each over the "
                            "other\n");
  EXPECT_EQ(ParseDrawingPaths(ReadFile(top / "vornex.prg")), expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, SameNameInOneFolderTest,
                         testing::Values(OneFolderNamesCase{"OneFolder", {}, ""},
                                         OneFolderNamesCase{"Tree", {"-r"}, "sub"}),
                         [](const testing::TestParamInfo<OneFolderNamesCase>& row) {
                           return row.param.label;
                         });

// Deeper than any path the system takes in one call: walked from folder to folder all the same.
TEST(TreeDepthTest, ATreeDeeperThanThePathLimitIsWalkedToItsEnd) {
  TempDir dir;
  const std::string name(100, 'd');
  std::string deepest = dir.Path();
  {
    // Each level is made and entered by its own short name, because the full path would soon be
    // refused as too long. The block ends before the program runs, which puts the working
    // directory back.
    testsupport::ScopedWorkingDirectory at(dir.Path());
    for (int level = 0; level < 60; ++level) {  // 60 × 101 bytes, past PATH_MAX's 4096
      ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
      ASSERT_EQ(chdir(name.c_str()), 0);
      deepest += "/" + name;
    }
    WriteFile("deep.asc", "drawing");
  }
  // The folder names alone make 6060 bytes, so this fails only if the loop no longer builds what
  // the test is about.
  ASSERT_GT(deepest.size(), 4096u);

  const auto result = RunProgram(kProgram, {"-r", dir.Path()}, "/");

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Wrote " + dir.Path() + "/vornex.prg with 1 drawing from 1 folder.\n");
  EXPECT_EQ(ParseDrawingPaths(ReadFile(dir / "vornex.prg")),
            std::vector<std::string>{deepest + "/deep.asc"});
}

// Faults no real file system gives on cue, put between the walk and the real folders.
class FaultyFolder final : public platform::Folder {
 public:
  using Fault = std::function<void(const std::string& name)>;
  FaultyFolder(std::unique_ptr<platform::Folder> real, fs::path path, Fault beforeOpening,
               std::size_t cutAfter)
      : m_real(std::move(real)),
        m_path(std::move(path)),
        m_beforeOpening(std::move(beforeOpening)),
        m_cutAfter(cutAfter) {}

  std::unique_ptr<platform::DirectorySearch> FindEntries(const char* pattern, bool subfolders,
                                                         platform::SystemError& error) override {
    auto real = m_real->FindEntries(pattern, subfolders, error);
    // A listing that could not start is passed on as it is, with the error the real folder set.
    if (!real || m_path.filename() != "cut") return real;
    return std::make_unique<testsupport::CutShortSearch>(std::move(real), m_cutAfter);
  }
  std::unique_ptr<platform::Folder> OpenSubfolder(const std::string& name,
                                                  platform::SystemError& error) override {
    // Called before the real folder is opened, so the hook can change the disk after the name was
    // listed and before it is used. It gets the full path, which `m_path` is kept for.
    if (m_beforeOpening) m_beforeOpening((m_path / name).string());
    auto real = m_real->OpenSubfolder(name, error);
    if (!real) return nullptr;
    // The subfolder is wrapped in turn, so the faults reach every depth of the walk.
    return std::make_unique<FaultyFolder>(std::move(real), m_path / name, m_beforeOpening,
                                          m_cutAfter);
  }
  // The real identity is passed on, so wrapped folders are still told apart, or recognised, as the
  // real ones are.
  platform::FolderId Id() const override { return m_real->Id(); }

 private:
  std::unique_ptr<platform::Folder> m_real;
  fs::path m_path;
  Fault m_beforeOpening;
  std::size_t m_cutAfter;
};

// Wraps the folder the walk starts from; each FaultyFolder then wraps those opened through it. The
// path of the top is given separately because the hook needs full paths.
class FaultyTree final : public testsupport::ForwardingFileSystem {
 public:
  FaultyTree(fs::path top, FaultyFolder::Fault beforeOpening, std::size_t cutAfter = 0)
      : m_top(std::move(top)), m_beforeOpening(std::move(beforeOpening)), m_cutAfter(cutAfter) {}
  std::unique_ptr<platform::Folder> OpenCurrentDirectory(platform::SystemError& error) override {
    auto real = m_real.OpenCurrentDirectory(error);
    if (!real) return nullptr;
    return std::make_unique<FaultyFolder>(std::move(real), m_top, m_beforeOpening, m_cutAfter);
  }

 private:
  fs::path m_top;
  FaultyFolder::Fault m_beforeOpening;
  std::size_t m_cutAfter;
};

// Runs the generator in this process on the working directory, so each test enters its temporary
// folder first. The options are taken by value, and the caller's stay as they were.
programfile::Report WriteTree(platform::FileSystem& fileSystem, programfile::Options options = {}) {
  options.recursive = true;
  return programfile::WriteProgramFile(fileSystem, options);
}

TEST(TreeFaultTest, AFolderRemovedWhileWalkedIsToldAndTheRestWritten) {
  TempDir dir;
  Touch(fs::path(dir.Path()) / "A1.asc");
  Touch(fs::path(dir.Path()) / "gone/G1.asc");
  Touch(fs::path(dir.Path()) / "gone/inner/G2.asc");
  Touch(fs::path(dir.Path()) / "stays/S1.asc");
  // Emptied and removed by another program between the listing that named it and its turn.
  FaultyTree tree(dir.Path(), [](const std::string& path) {
    if (fs::path(path).filename() == "gone") fs::remove_all(path);
  });
  testsupport::ScopedWorkingDirectory at(dir.Path());

  const programfile::Report report = WriteTree(tree);

  ASSERT_TRUE(report.Succeeded());
  // A1.asc and S1.asc, from the top and `stays`. G2.asc went with its parent, and `inner` is not
  // told separately, since its name was never listed.
  EXPECT_EQ(report.drawingCount, 2u);
  EXPECT_EQ(report.folderCount, 2u);
  ASSERT_EQ(report.unreadFolders.size(), 1u);
  EXPECT_EQ(report.unreadFolders[0].path, "gone");
  EXPECT_EQ(report.unreadFolders[0].error.code, ENOENT);
  EXPECT_FALSE(report.unreadFolders[0].inPart);
  EXPECT_EQ(ParseDrawingPaths(ReadFile(dir / "vornex.prg")),
            (std::vector<std::string>{dir / "A1.asc", dir / "stays/S1.asc"}));
}

// Where a folder of the tree fails: its opening, its listing's start, or part-way through it.
enum class FailsAt { kOpening, kListingStart, kPartWay };

// The folder `bad` fails where and how it is told; everything else is real.
class FailingFolder final : public platform::Folder {
 public:
  FailingFolder(std::unique_ptr<platform::Folder> real, bool bad, FailsAt at, int code)
      : m_real(std::move(real)), m_bad(bad), m_at(at), m_code(code) {}
  std::unique_ptr<platform::DirectorySearch> FindEntries(const char* pattern, bool subfolders,
                                                         platform::SystemError& error) override {
    // Fails before the real folder is asked, so no entry of it is seen.
    if (m_bad && m_at == FailsAt::kListingStart) {
      error = {m_code, "made up"};
      return nullptr;
    }
    auto real = m_real->FindEntries(pattern, subfolders, error);
    // Past this line the folder is `bad` and the failure is part-way: an opening that fails never
    // yields a folder, and a failing start has returned above. Two entries come through, then the
    // listing ends with the code.
    if (!real || !m_bad) return real;
    return std::make_unique<testsupport::CutShortSearch>(std::move(real), 2, m_code);
  }
  std::unique_ptr<platform::Folder> OpenSubfolder(const std::string& name,
                                                  platform::SystemError& error) override {
    // Decided anew from each name, so a folder below `bad` would not inherit the failure.
    const bool bad = name == "bad";
    if (bad && m_at == FailsAt::kOpening) {
      error = {m_code, "made up"};
      return nullptr;
    }
    auto real = m_real->OpenSubfolder(name, error);
    if (!real) return nullptr;
    return std::make_unique<FailingFolder>(std::move(real), bad, m_at, m_code);
  }
  platform::FolderId Id() const override { return m_real->Id(); }

 private:
  std::unique_ptr<platform::Folder> m_real;
  bool m_bad;
  FailsAt m_at;
  int m_code;
};

struct FolderFailure {
  const char* label;
  int code;
  /// Step::kNone: the folder is not there for this user, and is left out and told; otherwise the
  /// run fails so, and writes nothing.
  programfile::Step step;
};

class TreeFolderFailureTest
    : public testing::TestWithParam<std::tuple<FolderFailure, FailsAt, unsigned>> {};

// A folder the user may not read, or that is gone, is left out and told; a share or a disk that
// fails would leave out folders that are there, and fails the run with the old file kept.
TEST_P(TreeFolderFailureTest, LeavesOutAFolderThatIsNotThereAndFailsOnAFailingMedium) {
  // `threads` is 0 or 8, and the outcome has to be the same for both: listing folders with several
  // threads may not change what is left out or what fails the run.
  const auto& [failure, at, threads] = GetParam();
  TempDir dir;
  const fs::path top = dir.Path();
  Touch(top / "A1.asc");
  // Five drawings, so that a listing cut after two has really lost some.
  for (int i = 0; i < 5; ++i) Touch(top / "bad" / ("B" + std::to_string(i) + ".asc"));
  Touch(top / "good/G1.asc");
  WriteFile(dir / "vornex.prg", "old");
  // Taken with the old program file in place. The later comparison thus shows both that it is
  // still there and that no temporary file stands beside it.
  const auto before = testsupport::ListNames(dir.Path());
  class Tree final : public testsupport::ForwardingFileSystem {
   public:
    Tree(FailsAt where, int code) : m_at(where), m_code(code) {}
    std::unique_ptr<platform::Folder> OpenCurrentDirectory(platform::SystemError& error) override {
      auto real = m_real.OpenCurrentDirectory(error);
      // The top itself is passed as not bad, so it is listed in full and the failure comes from
      // the subfolder.
      return real ? std::make_unique<FailingFolder>(std::move(real), false, m_at, m_code) : nullptr;
    }

   private:
    FailsAt m_at;
    int m_code;
  } tree(at, failure.code);
  testsupport::ScopedWorkingDirectory here(dir.Path());
  programfile::Options options;
  options.listingThreads = threads;

  const programfile::Report report = WriteTree(tree, options);

  if (failure.step != programfile::Step::kNone) {
    EXPECT_EQ(report.failedStep, failure.step);
    EXPECT_EQ(report.error.code, failure.code);
    if (failure.step == programfile::Step::kTreeUnreadable) {
      EXPECT_EQ(report.failedFolder, "bad");
    }
    EXPECT_EQ(ReadFile(dir / "vornex.prg"), "old");
    EXPECT_EQ(testsupport::ListNames(dir.Path()), before);
    return;
  }
  ASSERT_TRUE(report.Succeeded()) << static_cast<int>(report.failedStep);
  ASSERT_EQ(report.unreadFolders.size(), 1u);
  EXPECT_EQ(report.unreadFolders[0].path, "bad");
  EXPECT_EQ(report.unreadFolders[0].error.code, failure.code);
  // Set only where some entries had been read before the error. For the other two places nothing
  // of the folder is known, and it is left out whole.
  EXPECT_EQ(report.unreadFolders[0].inPart, at == FailsAt::kPartWay);
  const auto paths = ParseDrawingPaths(ReadFile(dir / "vornex.prg"));
  // A1.asc and G1.asc make two. A listing cut part-way keeps the two entries it gave, which makes
  // four.
  EXPECT_EQ(paths.size(), at == FailsAt::kPartWay ? 4u : 2u);
  // Searched for, not compared by position, because the file system decides whether `bad` or
  // `good` comes first.
  EXPECT_NE(std::find(paths.begin(), paths.end(), dir / "good/G1.asc"), paths.end());
}

std::string FolderFailureName(
    const testing::TestParamInfo<std::tuple<FolderFailure, FailsAt, unsigned>>& row) {
  // Indexed by the value of FailsAt, so the order must follow the enumeration's.
  static const char* const kAt[] = {"Opening", "ListingStart", "PartWay"};
  return std::string(std::get<0>(row.param).label) + kAt[static_cast<int>(std::get<1>(row.param))] +
         (std::get<2>(row.param) == 0 ? "Alone" : "Ahead");
}

// Sixteen errors, each at three places and with two thread counts, make 96 tests. The name
// function uses all three parts, since the names within a suite must differ.
INSTANTIATE_TEST_SUITE_P(
    Errors, TreeFolderFailureTest,
    testing::Combine(
        testing::Values(FolderFailure{"NoRight", EACCES, programfile::Step::kNone},
                        FolderFailure{"NotPermitted", EPERM, programfile::Step::kNone},
                        FolderFailure{"Gone", ENOENT, programfile::Step::kNone},
                        FolderFailure{"AFileInItsPlace", ENOTDIR, programfile::Step::kNone},
                        FolderFailure{"ALinkInItsPlace", ELOOP, programfile::Step::kNone},
                        FolderFailure{"NameTooLong", ENAMETOOLONG, programfile::Step::kNone},
                        FolderFailure{"DiskError", EIO, programfile::Step::kTreeUnreadable},
                        FolderFailure{"ShareGone", ENOTCONN, programfile::Step::kTreeUnreadable},
                        FolderFailure{"StaleHandle", ESTALE, programfile::Step::kTreeUnreadable},
                        FolderFailure{"TimedOut", ETIMEDOUT, programfile::Step::kTreeUnreadable},
                        FolderFailure{"HostDown", EHOSTDOWN, programfile::Step::kTreeUnreadable},
                        FolderFailure{"Aborted", ECONNABORTED, programfile::Step::kTreeUnreadable},
                        FolderFailure{"NoDevice", ENXIO, programfile::Step::kTreeUnreadable},
                        FolderFailure{"NoMemory", ENOMEM, programfile::Step::kTreeUnreadable},
                        FolderFailure{"TooManyOpen", EMFILE, programfile::Step::kTooFewOpenFiles},
                        FolderFailure{"SystemFull", ENFILE, programfile::Step::kTooFewOpenFiles}),
        testing::Values(FailsAt::kOpening, FailsAt::kListingStart, FailsAt::kPartWay),
        testing::Values(0u, 8u)),
    FolderFailureName);

TEST(TreeFaultTest, ATopFolderThatCannotBeListedWritesNothing) {
  TempDir dir;
  Touch(fs::path(dir.Path()) / "A1.asc");
  WriteFile(dir / "vornex.prg", "old");
  class Unlistable final : public testsupport::ForwardingFileSystem {
    // Private here, yet still reached, because the call goes through the base class. EACCES just
    // leaves a subfolder out, but for the top there is nothing left to write, so the same code
    // must fail the run.
    std::unique_ptr<platform::Folder> OpenCurrentDirectory(platform::SystemError& error) override {
      error = {EACCES, "Permission denied"};
      return nullptr;
    }
  } tree;
  testsupport::ScopedWorkingDirectory at(dir.Path());

  const programfile::Report report = WriteTree(tree);

  EXPECT_EQ(report.failedStep, programfile::Step::kListDirectory);
  EXPECT_EQ(report.error.code, EACCES);
  EXPECT_EQ(ReadFile(dir / "vornex.prg"), "old");
  EXPECT_EQ(testsupport::ListNames(dir.Path()), (std::set<std::string>{"A1.asc", "vornex.prg"}));
}

TEST(TreeProgressTest, ProgressIsToldAsTheWalkGoesAndCancellingChangesNothing) {
  TempDir dir;
  for (int i = 0; i < 30; ++i) Touch(fs::path(dir.Path()) / ("f" + std::to_string(i)) / "A.asc");
  WriteFile(dir / "vornex.prg", "old");
  testsupport::ScopedWorkingDirectory at(dir.Path());
  std::vector<programfile::Progress> told;
  programfile::Options options;
  options.progress = [&told](const programfile::Progress& now) {
    told.push_back(now);
    // Returning false asks for the cancel. The counts run from 1, so the tenth call is the first
    // to do so, and there must be no call after it.
    return now.folders < 10;
  };

  const programfile::Report report = WriteTree(platform::SystemFileSystem(), options);

  EXPECT_EQ(report.failedStep, programfile::Step::kCancelled);
  ASSERT_EQ(told.size(), 10u);
  for (std::size_t i = 1; i < told.size(); ++i) {
    EXPECT_EQ(told[i].folders, told[i - 1].folders + 1);
    // A folder may add no drawing, as the top does here, so this count may stand still while the
    // folder count goes up by one.
    EXPECT_GE(told[i].drawings, told[i - 1].drawings);
  }
  EXPECT_EQ(ReadFile(dir / "vornex.prg"), "old");
  // The thirty folders and the old vornex.prg.
  EXPECT_EQ(testsupport::ListNames(dir.Path()).size(), 31u) << "no temporary file is left";
}

}  // namespace
