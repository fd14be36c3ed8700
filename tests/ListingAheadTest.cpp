// The walk of a tree with its folders listed ahead, several at once: the same file, byte for
// byte, and the same findings as a walk that lists each folder as it reaches it, on trees built
// to stress the order, with faults while folders are listed ahead; and a cancel with every
// thread busy that leaves the old file and no thread behind.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "programfile/ListingAhead.h"
#include "programfile/WriteProgramFile.h"
#include "support/CutShortListing.h"
#include "support/ForwardingFileSystem.h"
#include "support/ProgramFileText.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  WriteFile(path.string(), "drawing");
}

// What a folder's listing and its opening do, put between the walk and the real folders: each
// called with the folder's path below the top, from whichever thread lists it.
struct Faults {
  /// Before a subfolder is opened; an error code fails the opening.
  std::function<int(const std::string& path)> opening;
  /// Entries a folder's listing gives before it fails with `cutError`; 0: it does not.
  std::function<std::size_t(const std::string& path)> cutAfter;
  int cutError = EIO;
  /// Where not null: the folders open now, and the most that were at once.
  std::atomic<std::size_t>* open = nullptr;
  std::atomic<std::size_t>* most = nullptr;
};

class FaultyFolder final : public platform::Folder {
 public:
  FaultyFolder(std::unique_ptr<platform::Folder> real, std::string path, const Faults& faults)
      : m_real(std::move(real)), m_path(std::move(path)), m_faults(faults) {
    if (!m_faults.open) return;
    const std::size_t now = ++*m_faults.open;
    std::size_t seen = m_faults.most->load();
    while (now > seen && !m_faults.most->compare_exchange_weak(seen, now)) {
    }
  }
  ~FaultyFolder() override {
    if (m_faults.open) --*m_faults.open;
  }
  FaultyFolder(const FaultyFolder&) = delete;
  FaultyFolder& operator=(const FaultyFolder&) = delete;

  std::unique_ptr<platform::DirectorySearch> FindEntries(const char* pattern, bool subfolders,
                                                         platform::SystemError& error) override {
    auto real = m_real->FindEntries(pattern, subfolders, error);
    const std::size_t cut = real && m_faults.cutAfter ? m_faults.cutAfter(m_path) : 0;
    if (cut == 0) return real;
    return std::make_unique<testsupport::CutShortSearch>(std::move(real), cut, m_faults.cutError);
  }
  std::unique_ptr<platform::Folder> OpenSubfolder(const std::string& name,
                                                  platform::SystemError& error) override {
    const std::string path = m_path.empty() ? name : m_path + "/" + name;
    if (m_faults.opening) {
      if (const int code = m_faults.opening(path); code != 0) {
        error = {code, "made up"};
        return nullptr;
      }
    }
    auto real = m_real->OpenSubfolder(name, error);
    if (!real) return nullptr;
    return std::make_unique<FaultyFolder>(std::move(real), path, m_faults);
  }
  platform::FolderId Id() const override { return m_real->Id(); }

 private:
  std::unique_ptr<platform::Folder> m_real;
  std::string m_path;
  const Faults& m_faults;
};

class FaultyTree final : public testsupport::ForwardingFileSystem {
 public:
  explicit FaultyTree(Faults faults) : m_faults(std::move(faults)) {}
  std::unique_ptr<platform::Folder> OpenCurrentDirectory(platform::SystemError& error) override {
    auto real = m_real.OpenCurrentDirectory(error);
    if (!real) return nullptr;
    return std::make_unique<FaultyFolder>(std::move(real), "", m_faults);
  }

 private:
  Faults m_faults;
};

// Everything a walk tells, in its order.
std::string Told(const programfile::Report& report) {
  std::string told = "step " + std::to_string(static_cast<int>(report.failedStep)) + ", " +
                     std::to_string(report.drawingCount) + " drawings, " +
                     std::to_string(report.folderCount) + " folders of " +
                     std::to_string(report.foldersWalked) + "\n";
  for (const auto& unread : report.unreadFolders) {
    told += "unread " + unread.path + " " + std::to_string(unread.error.code) +
            (unread.inPart ? " in part\n" : "\n");
  }
  for (const auto& twice : report.foldersMetTwice) told += "twice " + twice + "\n";
  for (const auto& same : report.sameNames) {
    told += "same " + same.name;
    for (const auto& folder : same.folders) told += " " + folder;
    told += "\n";
  }
  for (const auto& left : report.leftOut) told += "left out " + left.name + "\n";
  return told;
}

struct Walked {
  std::string file;
  std::string told;
};

Walked WalkWith(const fs::path& top, unsigned threads, const Faults& faults = {}) {
  FaultyTree tree(faults);
  testsupport::ScopedWorkingDirectory at(top.string());
  programfile::Options options;
  options.recursive = true;
  options.listingThreads = threads;
  const programfile::Report report = programfile::WriteProgramFile(tree, options);
  const fs::path written = top / "vornex.prg";
  Walked walked{fs::exists(written) ? ReadFile(written.string()) : "", Told(report)};
  fs::remove(top / "vornex.prg");
  return walked;
}

struct Shape {
  const char* label;
  std::function<void(const fs::path& top)> build;
  Faults faults;
  bool fails = false;  ///< the walk fails, and writes nothing
};

const std::vector<unsigned> kThreadCounts{1, 2, 3, 16};

class ListingAheadTest : public testing::TestWithParam<Shape> {};

TEST_P(ListingAheadTest, WritesTheFileOfAWalkThatListsOneFolderAtATime) {
  const Shape& shape = GetParam();
  TempDir dir;
  const fs::path top = dir / "tree";
  fs::create_directory(top);
  shape.build(top);

  const Walked alone = WalkWith(top, 0, shape.faults);
  if (shape.fails) {
    ASSERT_EQ(alone.file, "") << alone.told;
  } else {
    ASSERT_NE(alone.file.find("E : END"), std::string::npos) << alone.told;
  }
  for (const unsigned threads : kThreadCounts) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    // Several times: the threads' pace differs from run to run, the file must not.
    for (int run = 0; run < 3; ++run) {
      const Walked ahead = WalkWith(top, threads, shape.faults);
      EXPECT_EQ(ahead.told, alone.told);
      ASSERT_EQ(ahead.file, alone.file);
    }
  }
}

void WideTree(const fs::path& top, int projects, int parts) {
  for (int i = 0; i < projects; ++i) {
    for (int j = 0; j < parts; ++j) {
      const fs::path part = top / ("p" + std::to_string(i)) / ("part" + std::to_string(j));
      Touch(part / "A.asc");
      Touch(part / ("B" + std::to_string(j) + ".asc"));
    }
  }
}

// Each level created before its side folder, so that listings give the deeper one first as often
// as the side one.
void ChainWithSides(const fs::path& top, int depth) {
  fs::path at = top;
  for (int level = 0; level < depth; ++level) {
    Touch(at / ("L" + std::to_string(level) + ".asc"));
    fs::create_directories(at / "d");
    Touch(at / "side" / ("S" + std::to_string(level) + ".asc"));
    at /= "d";
  }
}

void Balanced(const fs::path& at, int width, int depth) {
  if (depth == 0) return;
  for (int i = 0; i < width; ++i) {
    const fs::path below = at / ("f" + std::to_string(i));
    Touch(below / ("X" + std::to_string(i) + ".asc"));
    Balanced(below, width, depth - 1);
  }
}

// Subfolders spread through a folder of `files` entries, so that some come after the part of
// its listing that is read ahead.
void LargeFolderWithSubfolders(const fs::path& at, int files, int subfolders) {
  fs::create_directories(at);
  for (int i = 0; i < files; ++i) WriteFile((at / ("D" + std::to_string(i) + ".asc")).string(), "");
  for (int i = 0; i < subfolders; ++i) Touch(at / ("sub" + std::to_string(i)) / "S.asc");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ListingAheadTest,
    testing::Values(
        Shape{"ManySmallFolders",
              [](const fs::path& top) {
                for (int i = 0; i < 40; ++i) {
                  for (int j = 0; j < 8; ++j) {
                    const fs::path at = top / ("f" + std::to_string(i)) / ("g" + std::to_string(j));
                    Touch(at / "A.asc");
                    Touch(at / ("B" + std::to_string(j) + ".ASC"));
                    Touch(at / "note.txt");
                  }
                }
              },
              {}},
        Shape{"OneHugeFolderAmongSmallOnes",
              [](const fs::path& top) {
                for (int i = 0; i < 20; ++i) Touch(top / ("a" + std::to_string(i)) / "A.asc");
                LargeFolderWithSubfolders(top / "huge", 12000, 30);
                for (int i = 0; i < 20; ++i) Touch(top / ("z" + std::to_string(i)) / "Z.asc");
              },
              {}},
        Shape{"DeepChains",
              [](const fs::path& top) {
                for (int chain = 0; chain < 3; ++chain) {
                  fs::path at = top / ("chain" + std::to_string(chain));
                  for (int level = 0; level < 150; ++level) {
                    at /= "d";
                    if (level % 10 == 0) Touch(at / ("L" + std::to_string(level) + ".asc"));
                    if (level % 25 == 0) Touch(at / "side" / "S.asc");
                  }
                  fs::create_directories(at);
                }
              },
              {}},
        // Removed, failing or cut short while the threads list ahead of the writer, and
        // each told where the walk reaches it.
        Shape{"FoldersThatFailWhileListedAhead",
              [](const fs::path& top) {
                for (int i = 0; i < 30; ++i) {
                  const fs::path at = top / ("f" + std::to_string(i));
                  Touch(at / "A.asc");
                  Touch(at / "inner" / "I.asc");
                  for (int j = 0; j < 5; ++j)
                    Touch(at / "cut" / ("C" + std::to_string(j) + ".asc"));
                  Touch(at / "cut" / "below" / "B.asc");
                }
              },
              Faults{[](const std::string& path) {
                       if (path == "f3/inner" || path == "f17") return EACCES;
                       if (path == "f20/inner") return ENOENT;
                       return 0;
                     },
                     [](const std::string& path) -> std::size_t {
                       return fs::path(path).filename() == "cut" ? 2 : 0;
                     },
                     EACCES}},
        // A share that stops answering part-way through the tree: the run fails however far
        // the threads had listed ahead.
        Shape{
            "AShareThatStopsAnswering", [](const fs::path& top) { WideTree(top, 8, 40); },
            Faults{[](const std::string& path) { return path.rfind("p5", 0) == 0 ? ENOTCONN : 0; },
                   nullptr},
            true},
        Shape{"SameNamesAcrossFolders",
              [](const fs::path& top) {
                for (int i = 0; i < 50; ++i) {
                  Touch(top / ("f" + std::to_string(i)) / "SAME.asc");
                  Touch(top / ("f" + std::to_string(i)) / ("own" + std::to_string(i) + ".asc"));
                  Touch(top / ("f" + std::to_string(i)) / "x" / "same.ASC");
                }
              },
              {}},
        // 8 projects of 120 parts: most of the list waits below the first ones.
        Shape{"Wide", [](const fs::path& top) { WideTree(top, 8, 120); }, {}},
        // A folder's subfolders walked long after it was listed: its side folder
        // comes after all that is below the next level.
        Shape{
            "DeepChainWithSideFolders", [](const fs::path& top) { ChainWithSides(top, 300); }, {}},
        Shape{"NoSubfolder",
              [](const fs::path& top) {
                for (int i = 0; i < 10; ++i) Touch(top / ("A" + std::to_string(i) + ".asc"));
              },
              {}}),
    [](const testing::TestParamInfo<Shape>& row) { return row.param.label; });

// A folder far away: each opening waits, as on a share, and the openings under way are counted.
TEST(ListingAheadCancelTest, ACancelWithEveryThreadBusyLeavesTheOldFileAndNoThread) {
  TempDir dir;
  for (int i = 0; i < 200; ++i) Touch(fs::path(dir.Path()) / ("f" + std::to_string(i)) / "A.asc");
  WriteFile(dir / "vornex.prg", "old");
  const auto before = testsupport::ListNames(dir.Path());

  std::atomic<unsigned> opening{0};
  std::atomic<unsigned> most{0};
  std::mutex listers;
  std::set<pid_t> listedBy;  // the threads that opened folders
  FaultyTree tree(Faults{[&](const std::string&) {
                           {
                             std::lock_guard<std::mutex> locked(listers);
                             listedBy.insert(gettid());
                           }
                           const unsigned now = ++opening;
                           unsigned seen = most.load();
                           while (now > seen && !most.compare_exchange_weak(seen, now)) {
                           }
                           std::this_thread::sleep_for(std::chrono::milliseconds(20));
                           --opening;
                           return 0;
                         },
                         nullptr});
  testsupport::ScopedWorkingDirectory at(dir.Path());
  programfile::Options options;
  options.recursive = true;
  bool cancelled = false;
  options.progress = [&](const programfile::Progress&) {
    // Once every thread is waiting on an opening.
    cancelled = opening.load() >= programfile::kListingThreads;
    return !cancelled;
  };

  const programfile::Report report = programfile::WriteProgramFile(tree, options);

  EXPECT_TRUE(cancelled) << "the threads were never all busy at once; at most " << most.load();
  EXPECT_EQ(report.failedStep, programfile::Step::kCancelled);
  EXPECT_EQ(ReadFile(dir / "vornex.prg"), "old");
  EXPECT_EQ(testsupport::ListNames(dir.Path()), before);
  EXPECT_EQ(opening.load(), 0u) << "a thread still lists";
  listedBy.erase(getpid());
  EXPECT_GE(listedBy.size(), programfile::kListingThreads);
  for (const pid_t thread : listedBy) {
    EXPECT_FALSE(fs::exists("/proc/self/task/" + std::to_string(thread)))
        << "thread " << thread << " is left";
  }
}

// Runs `walk` in a child that may hold only `descriptors` open at once, as another user where
// `user` is not root; its exit status is the test's: 0 where all was as it should be.
template <typename Walk>
int InAChild(std::size_t descriptors, uid_t user, Walk walk) {
  const pid_t child = fork();
  if (child == 0) {
    // Out of the test's own folder, which may be closed to `user`.
    if (chdir("/") != 0) _exit(92);
    const rlimit files{descriptors, descriptors};
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(90);
    if (user != 0) {
      // Not one more process or thread for this user: the system starts no thread at all.
      const rlimit processes{1, 1};
      if (setrlimit(RLIMIT_NPROC, &processes) != 0 || setgid(user) != 0 || setuid(user) != 0) {
        _exit(91);
      }
    }
    int status = 99;  // nothing of the test's own may run on in the child
    try {
      status = walk();
    } catch (...) {
    }
    _exit(status);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A tree of more folders than the process may hold open: a folder listed is closed once walked,
// whoever listed it.
void ManyLeaves(const fs::path& top, int folders) {
  for (int i = 0; i < folders; ++i) Touch(top / ("leaf" + std::to_string(i)) / "A.asc");
}

// In a child of its own, which need not come back from `top`.
int WalkAll(const fs::path& top, std::size_t expected, std::size_t metTwice = 0) {
  if (chdir(top.c_str()) != 0) return 14;
  programfile::Options options;
  options.recursive = true;
  options.outputPath = (top.parent_path() / "out.prg").string();
  const programfile::Report report =
      programfile::WriteProgramFile(platform::SystemFileSystem(), options);
  if (!report.Succeeded()) return 10;
  if (!report.unreadFolders.empty()) return 11;  // EMFILE: folders left open
  if (report.foldersMetTwice.count != metTwice) return 12;
  return report.drawingCount == expected ? 0 : 13;
}

struct BudgetCase {
  const char* label;
  std::function<void(const fs::path& top)> build;
};

class ListingAheadBudgetTest : public testing::TestWithParam<BudgetCase> {};

// However few descriptors the process may hold, the whole tree is walked, in the same order, and
// never more folders are open than the walk's budget allows.
TEST_P(ListingAheadBudgetTest, EveryFolderIsWalkedWithinTheDescriptorsThereAre) {
  TempDir dir;
  const fs::path top = dir / "tree";
  fs::create_directory(top);
  GetParam().build(top);
  const std::string expected = WalkWith(top, 0).file;
  ASSERT_NE(expected.find("E : END"), std::string::npos);

  for (const std::size_t descriptors : {16, 20, 32, 64, 128, 512}) {
    SCOPED_TRACE(std::to_string(descriptors) + " descriptors");
    const fs::path out = dir / ("out" + std::to_string(descriptors) + ".prg");
    std::size_t budget = 0;
    const int status = InAChild(descriptors, 0, [&] {
      if (chdir(top.c_str()) != 0) return 14;
      std::atomic<std::size_t> open{0};
      std::atomic<std::size_t> most{0};
      Faults counted;
      counted.open = &open;
      counted.most = &most;
      FaultyTree tree(counted);
      budget = programfile::ListingAhead::Budget();
      programfile::Options options;
      options.recursive = true;
      options.outputPath = out.string();
      const programfile::Report report = programfile::WriteProgramFile(tree, options);
      if (!report.Succeeded()) return 10;
      if (!report.unreadFolders.empty()) return 11;
      if (open.load() != 0) return 15;  // a folder left open
      return most.load() <= budget ? 0 : 16;
    });
    EXPECT_EQ(status, 0) << "10: failed, 11: a folder left out, 15: left open, 16: above budget";
    EXPECT_EQ(ReadFile(out), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ListingAheadBudgetTest,
    testing::Values(BudgetCase{"DeepChain", [](const fs::path& top) { ChainWithSides(top, 400); }},
                    BudgetCase{"Wide", [](const fs::path& top) { WideTree(top, 8, 150); }},
                    BudgetCase{"Balanced", [](const fs::path& top) { Balanced(top, 10, 3); }}),
    [](const testing::TestParamInfo<BudgetCase>& row) { return row.param.label; });

// A folder that nobody may reach and write in, wherever the build tree lies: /tmp's own.
class NobodysFolder {
 public:
  NobodysFolder() {
    std::string pattern = "/tmp/vornex-nobody-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr && chmod(pattern.c_str(), 0777) == 0) m_path = pattern;
  }
  ~NobodysFolder() {
    std::error_code ignored;
    if (!m_path.empty()) fs::remove_all(m_path, ignored);
  }
  NobodysFolder(const NobodysFolder&) = delete;
  NobodysFolder& operator=(const NobodysFolder&) = delete;
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

TEST(ListingAheadFaultTest, WithNoThreadToBeHadTheWriterListsEveryFolderAndKeepsNoneOpen) {
  VORNEX_REQUIRE_ROOT();
  NobodysFolder dir;
  ASSERT_FALSE(dir.Path().empty()) << std::strerror(errno);
  const fs::path top = dir.Path() / "tree";
  ManyLeaves(top, 300);

  EXPECT_EQ(InAChild(64, testsupport::kNobodyId, [&] { return WalkAll(top, 300); }), 0);
}

// A bind mount of the top inside itself, listed ahead again and again until the writer finds it
// met twice and drops all of it, among more folders than the process may hold open.
TEST(ListingAheadFaultTest, AFolderMetTwiceAndDroppedAmongManyLeavesNoFolderOpen) {
  VORNEX_REQUIRE_ROOT();
  TempDir dir;
  const fs::path top = dir / "tree";
  ManyLeaves(top, 300);
  fs::create_directory(top / "again");
  const bool mounted = mount(top.c_str(), (top / "again").c_str(), nullptr, MS_BIND, nullptr) == 0;
  const std::string why = std::strerror(errno);
  VORNEX_REQUIRE(mounted, "needs a bind mount: " + why);

  const int status = InAChild(64, 0, [&] { return WalkAll(top, 300, 1); });
  umount2((top / "again").c_str(), MNT_DETACH);
  EXPECT_EQ(status, 0);
}

std::size_t ThreadsNow() {
  std::size_t threads = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
    static_cast<void>(entry);
    ++threads;
  }
  return threads;
}

// One folder, alone or as a tree with no subfolder: listed by the writer, no thread started.
TEST(ListingAheadThreadsTest, AFolderWithoutSubfoldersStartsNoThread) {
  for (const bool recursive : {false, true}) {
    SCOPED_TRACE(recursive ? "a tree" : "one folder");
    TempDir dir;
    for (int i = 0; i < 600; ++i) Touch(fs::path(dir.Path()) / ("A" + std::to_string(i) + ".asc"));
    const std::size_t before = ThreadsNow();
    std::size_t most = 0;
    testsupport::ScopedWorkingDirectory at(dir.Path());
    programfile::Options options;
    options.recursive = recursive;
    options.progress = [&](const programfile::Progress&) {
      most = std::max(most, ThreadsNow());
      return true;
    };

    const programfile::Report report =
        programfile::WriteProgramFile(platform::SystemFileSystem(), options);

    EXPECT_EQ(report.drawingCount, 600u);
    EXPECT_GT(most, 0u) << "no progress told during the listing";
    EXPECT_EQ(most, before);
  }
}

}  // namespace
