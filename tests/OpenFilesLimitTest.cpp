// vornexgen -r where the process may hold few files open: every tree is walked whole, its file
// byte for byte the one written where a thousand may be open; and where the system will not open
// a folder for want of descriptors all the same, the run fails and changes nothing, in words that
// say why and what to do, never with the folder left out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <locale.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "support/TestSupport.h"

namespace {

using testsupport::ListNames;
using testsupport::ReadFile;
using testsupport::RunOptions;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;

const std::string kProgram = VORNEXGEN_PATH;
// Where the walk has room enough, whatever it holds open: what the others must write.
constexpr unsigned long kRoomyLimit = 1024;

// A sanitized build wants its runtime first among the libraries; the preloaded one comes first.
std::string AsanOptionsBesidePreload() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string(options != nullptr && *options != '\0' ? std::string(options) + ":" : "") +
         "verify_asan_link_order=0";
}

// Folders and drawings made from a folder's descriptor down, so that no path is ever longer than
// a name: a tree may be deeper than the system's path limit.
class Maker {
 public:
  explicit Maker(int fd) : m_fd(fd) {}
  ~Maker() {
    if (m_fd >= 0) close(m_fd);
  }
  Maker(const Maker&) = delete;
  Maker& operator=(Maker&& other) noexcept {
    std::swap(m_fd, other.m_fd);
    return *this;
  }

  Maker Folder(const std::string& name) const {
    if (mkdirat(m_fd, name.c_str(), 0755) != 0) Fail("mkdir", name);
    const int fd = openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail("open", name);
    return Maker(fd);
  }
  void Drawing(const std::string& name) const {
    const int fd = openat(m_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, "drawing", 7) != 7 || close(fd) != 0) Fail("write", name);
  }

 private:
  [[noreturn]] static void Fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "cannot %s %s: %s\n", what, name.c_str(), std::strerror(errno));
    std::abort();
  }

  int m_fd;
};

Maker At(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    std::abort();
  }
  return Maker(fd);
}

// 400 folders deep, past the system's path limit, with a folder beside each one on the way down
// and drawings in both: far more folders on one path than the process may hold open.
void DeepChain(const std::string& top) {
  const std::string name(12, 'c');  // 400 × 13 bytes: 5,200, past PATH_MAX's 4,096
  Maker at = At(top);               // one level's folder at a time
  for (int level = 1; level <= 400; ++level) {
    const std::string n = std::to_string(level);
    at.Drawing("chain" + n + ".asc");
    const Maker side = at.Folder("side");
    side.Drawing("side" + n + ".asc");
    if (level % 3 == 0) side.Drawing("side" + n + "b.asc");
    if (level < 400) at = at.Folder(name);
  }
}

// Eight groups of 300 parts, two drawings each: many folders listed ahead of the writer at once.
void WideTree(const std::string& top) {
  const Maker root = At(top);
  for (int group = 0; group < 8; ++group) {
    const std::string g = std::to_string(group);
    const Maker folder = root.Folder("group" + g);
    folder.Drawing("assembly" + g + ".asc");
    for (int part = 0; part < 300; ++part) {
      const std::string p = g + "-" + std::to_string(part);
      const Maker partFolder = folder.Folder("part" + p);
      partFolder.Drawing("A" + p + ".asc");
      partFolder.Drawing("B" + p + ".asc");
    }
  }
}

// Four subfolders to a folder, five levels down: 1,364 folders, a drawing in each.
void BalancedTree(const std::string& top) {
  std::function<void(const Maker&, const std::string&, int)> fill =
      [&](const Maker& folder, const std::string& path, int depth) {
        folder.Drawing("D" + path + ".asc");
        if (depth == 5) return;
        for (int i = 0; i < 4; ++i) {
          const std::string child = path + std::to_string(i);
          fill(folder.Folder("f" + child), child, depth + 1);
        }
      };
  fill(At(top), "", 0);
}

struct TreeShape {
  const char* label;
  void (*build)(const std::string& top);
};

void PrintTo(const TreeShape& shape, std::ostream* out) { *out << shape.label; }

// What a run told, as a failure shows it: how many lines, and the first three.
std::string Told(const std::string& err) {
  std::size_t lines = 0;
  std::size_t firstThree = err.size();
  for (std::size_t at = err.find('\n'); at != std::string::npos; at = err.find('\n', at + 1)) {
    if (++lines == 3) firstThree = at + 1;
  }
  return std::to_string(lines) + " lines told, the first:\n" + err.substr(0, firstThree);
}

class OpenFilesLimitTest : public testing::TestWithParam<std::tuple<TreeShape, unsigned long>> {};

TEST_P(OpenFilesLimitTest, EveryTreeIsWrittenWholeAsWithRoomForAThousandFiles) {
  const auto& [shape, limit] = GetParam();
  rlimit own{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0) << std::strerror(errno);
  VORNEX_REQUIRE(own.rlim_max >= kRoomyLimit,
                 "the tests may open fewer than " + std::to_string(kRoomyLimit) +
                     " files, where the file that every other limit must write is written");
  TempDir dir;
  shape.build(dir.Path());
  const std::string file = dir / "vornex.prg";

  RunOptions roomy;
  roomy.openFilesLimit = kRoomyLimit;
  const auto reference = RunProgram(kProgram, {"-r", dir.Path()}, "/", roomy);
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  ASSERT_EQ(reference.err, "");
  const std::string expected = ReadFile(file);
  ASSERT_EQ(unlink(file.c_str()), 0);

  RunOptions few;
  few.openFilesLimit = limit;
  const auto result = RunProgram(kProgram, {"-r", dir.Path()}, "/", few);

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.err.empty()) << "nothing is left out, and nothing is to tell; "
                                  << Told(result.err);
  EXPECT_EQ(result.out, reference.out);
  ASSERT_EQ(ListNames(dir.Path()).count("vornex.prg"), 1u) << "no file written";
  const std::string written = ReadFile(file);
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected)
      << "the file differs from the one written with room for " << kRoomyLimit << " files";
}

INSTANTIATE_TEST_SUITE_P(Limits, OpenFilesLimitTest,
                         testing::Combine(testing::Values(TreeShape{"DeepChain", DeepChain},
                                                          TreeShape{"Wide", WideTree},
                                                          TreeShape{"Balanced", BalancedTree}),
                                          testing::Values(16ul, 20ul, 32ul, 64ul, 128ul, 512ul)),
                         [](const testing::TestParamInfo<OpenFilesLimitTest::ParamType>& row) {
                           return std::string(std::get<0>(row.param).label) + "_" +
                                  std::to_string(std::get<1>(row.param));
                         });

// The system refuses one folder for want of descriptors, whatever the walk gives back: the run
// fails, the old file stays as it was and nothing is left beside it.
struct RefusedCase {
  const char* label;
  const char* errnoName;
  int code;
  /// Where the refused folder stands below the top: beside many others, or deep in a tree
  /// whose folders are listed ahead by other threads.
  const char* under;
  const char* lang;
  const char* told;  ///< standard error, "@" for the top folder, "%" for the system's reason
};

constexpr const char* kRefused = "refused";

// The system's reason for `code` as a program running under `lang` gives it.
std::string ReasonIn(const char* lang, int code) {
  const locale_t locale = newlocale(LC_ALL_MASK, lang, nullptr);
  if (locale == nullptr) return std::strerror(code);
  std::string reason = strerror_l(code, locale);
  freelocale(locale);
  return reason;
}

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.label; }

class OpenFilesLimitRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(OpenFilesLimitRefusedTest, TheRunFailsAndChangesNothing) {
  const RefusedCase& c = GetParam();
  if (std::strcmp(c.lang, "C.UTF-8") != 0) {
    VORNEX_REQUIRE(testsupport::HasLocale(c.lang),
                   std::string("the ") + c.lang + " locale is missing (scripts/setup makes it)");
  }
  TempDir dir;
  {
    const Maker top = At(dir.Path());
    top.Drawing("top.asc");
    for (int i = 0; i < 20; ++i) {
      const Maker folder = top.Folder("beside" + std::to_string(i));
      folder.Drawing("B" + std::to_string(i) + ".asc");
      for (int j = 0; j < 3; ++j) {
        const Maker below = folder.Folder("below" + std::to_string(j));
        below.Drawing("B" + std::to_string(i) + "-" + std::to_string(j) + ".asc");
        below.Folder("deepest").Drawing("D" + std::to_string(i) + "-" + std::to_string(j) + ".asc");
      }
    }
    // The refused folder stands in the tree as any other, a drawing in it.
    At(dir / c.under).Folder(kRefused).Drawing("R.asc");
  }
  // A good old file, written before a drawing more came in: a new one would differ from it.
  ASSERT_EQ(RunProgram(kProgram, {"-r", dir.Path()}, "/").exitCode, 0);
  WriteFile(dir / "late.asc", "drawing");
  const std::string old = ReadFile(dir / "vornex.prg");
  const std::set<std::string> before = ListNames(dir.Path());

  RunOptions refusing;
  refusing.lang = c.lang;
  refusing.environment = {"LD_PRELOAD=" TOOFEWFILES_PATH,
                          std::string("VORNEX_REFUSED_FOLDER=") + kRefused,
                          std::string("VORNEX_REFUSED_WITH=") + c.errnoName,
                          "ASAN_OPTIONS=" + AsanOptionsBesidePreload()};
  const auto result = RunProgram(kProgram, {"-r", dir.Path()}, "/", refusing);

  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            testsupport::Filled(c.told, {{"@", dir.Path()}, {"%", ReasonIn(c.lang, c.code)}}));
  EXPECT_EQ(result.err.find("could not be read"), std::string::npos) << "a folder left out";
  EXPECT_TRUE(ReadFile(dir / "vornex.prg") == old) << "the old file changed";
  EXPECT_EQ(ListNames(dir.Path()), before) << "a temporary file left, or another";
}

constexpr const char* kToldInEnglish =
    "vornexgen: cannot walk the tree below @: the process may open too few files at once (%); "
    "raise its limit (ulimit -n) and run vornexgen again; nothing was changed\n";

INSTANTIATE_TEST_SUITE_P(
    Errors, OpenFilesLimitRefusedTest,
    testing::Values(
        RefusedCase{"EMFILEBesideOthers", "EMFILE", EMFILE, ".", "C.UTF-8", kToldInEnglish},
        RefusedCase{"ENFILEBesideOthers", "ENFILE", ENFILE, ".", "C.UTF-8", kToldInEnglish},
        RefusedCase{"EMFILEDeepDown", "EMFILE", EMFILE, "beside13/below2/deepest", "C.UTF-8",
                    kToldInEnglish},
        RefusedCase{"ENFILEDeepDown", "ENFILE", ENFILE, "beside13/below2/deepest", "C.UTF-8",
                    kToldInEnglish},
        RefusedCase{"EMFILEInChinese", "EMFILE", EMFILE, "beside7", "zh_CN.UTF-8",
                    "vornexgen: 无法遍历文件夹 @ 及其子文件夹：本进程可同时打开的文件太少（%）；"
                    "请提高这一上限（ulimit -n）后再次运行 vornexgen；没有改动任何文件\n"}),
    [](const testing::TestParamInfo<RefusedCase>& row) { return row.param.label; });

}  // namespace
