// The file of dialog font measures kept between runs: what it reads back, what it refuses to
// believe, and what it keeps when it is written again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "framework/qt/DialogFontCache.h"
#include "support/TestSupport.h"

namespace {

using afxqt::DialogFontCache;
using afxqt::DialogFontEntry;
using afxqt::DialogFontMeasure;
using afxqt::DialogFontRequest;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Exercises the font cache against real files in a temporary folder, from two sides. Some tests
// plant a file by hand and ask what Find or Entries makes of it; others call Store and compare the
// file byte for byte, which pins the format: a header line, then one line per entry with
// tab-separated face, pixel size, weight, italic flag, width, height and families. This request is
// the key that most lookups share, so a planted line must match all four of its fields to be
// found.
const DialogFontRequest kSimSun9{QStringLiteral("宋体"), 12, 0, false};

// Weight 0 and upright, as in kSimSun9, so entries made here differ in their request only by face
// and pixel size.
DialogFontEntry Entry(const QString& face, int pixels, QSize baseUnits, QStringList families) {
  return {{face, pixels, 0, false}, {std::move(families), baseUnits}};
}

// The path lies in a subfolder that the fixture does not create, so a Store through Cache() has to
// make it first. Tests that plant a file put it directly in the temporary folder instead. Each
// Cache() call constructs a new object, so a Find after a Store does not depend on members of the
// object that stored.
class DialogFontCacheTest : public testing::Test {
 protected:
  std::string Path() const { return m_dir.Path() + "/cache/dialog-fonts"; }
  DialogFontCache Cache() const { return DialogFontCache(QString::fromStdString(Path())); }

  TempDir m_dir;
};

// The text is the whole file, and found is what looking up kSimSun9 must give. False covers both a
// line that is malformed and a sound one for another request, such as 13 pixels or italic.
struct ReadCase {
  const char* name;
  const char* text;
  bool found;
};

// Only a file in the form this code writes is believed; anything else counts as no measure.
const ReadCase kReads[] = {
    {"one entry", "dialog-fonts 1\n宋体\t12\t0\t0\t6\t12\tAR PL UMing CN\tNoto Serif CJK SC\n",
     true},
    {"no families installed", "dialog-fonts 1\n宋体\t12\t0\t0\t7\t14\n", true},
    {"among others", "dialog-fonts 1\nTahoma\t11\t0\t0\t5\t13\tTahoma\n宋体\t12\t0\t0\t6\t12\tX\n",
     true},
    {"another version", "dialog-fonts 2\n宋体\t12\t0\t0\t6\t12\tX\n", false},
    {"no header", "宋体\t12\t0\t0\t6\t12\tX\n", false},
    {"empty file", "", false},
    {"another size", "dialog-fonts 1\n宋体\t13\t0\t0\t6\t12\tX\n", false},
    {"italic", "dialog-fonts 1\n宋体\t12\t0\t1\t6\t12\tX\n", false},
    {"zero width", "dialog-fonts 1\n宋体\t12\t0\t0\t0\t12\tX\n", false},
    {"negative height", "dialog-fonts 1\n宋体\t12\t0\t0\t6\t-12\tX\n", false},
    {"not a number", "dialog-fonts 1\n宋体\t12\t0\t0\tsix\t12\tX\n", false},
    {"a sign", "dialog-fonts 1\n宋体\t12\t0\t0\t+6\t12\tX\n", false},
    {"a leading zero", "dialog-fonts 1\n宋体\t12\t0\t0\t06\t12\tX\n", false},
    {"too large", "dialog-fonts 1\n宋体\t12\t0\t0\t6\t99999\tX\n", false},
    {"cut short", "dialog-fonts 1\n宋体\t12\t0\t0\t6\n", false},
    {"an empty family", "dialog-fonts 1\n宋体\t12\t0\t0\t6\t12\t\tX\n", false},
};

TEST_F(DialogFontCacheTest, BelievesOnlyWellFormedEntries) {
  for (const ReadCase& row : kReads) {
    SCOPED_TRACE(row.name);
    WriteFile(m_dir.Path() + "/dialog-fonts", row.text);
    const DialogFontCache cache(QString::fromStdString(m_dir.Path() + "/dialog-fonts"));
    EXPECT_EQ(cache.Find(kSimSun9).has_value(), row.found);
  }
}

TEST_F(DialogFontCacheTest, FindsNothingWhereThereIsNoFile) {
  EXPECT_FALSE(Cache().Find(kSimSun9).has_value());
  EXPECT_TRUE(Cache().Entries().empty());
}

TEST_F(DialogFontCacheTest, IgnoresAFileTooLargeToBeItsOwn) {
  std::string text = "dialog-fonts 1\n宋体\t12\t0\t0\t6\t12\tX\n";
  // The entry above is sound and would be found by itself; the filler alone takes the file past 64
  // KiB, so it is the size that must cause the refusal.
  text += std::string(std::size_t{64} * 1024, '#');
  WriteFile(m_dir.Path() + "/dialog-fonts", text);
  EXPECT_FALSE(DialogFontCache(QString::fromStdString(m_dir.Path() + "/dialog-fonts"))
                   .Find(kSimSun9)
                   .has_value());
}

// Whatever lies there, the dialog must not wait on it.
TEST_F(DialogFontCacheTest, DoesNotWaitOnAPipeInItsPlace) {
  const std::string fifo = m_dir.Path() + "/dialog-fonts";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  std::atomic<bool> done{false};
  bool unblocked = false;
  // Opening a pipe to read normally blocks until a writer comes, which would hang the whole test
  // run. This thread allows 100 waits of 50 ms, about five seconds, then opens the pipe itself so
  // that a stuck lookup ends as a failed check.
  std::thread writer([&] {
    for (int i = 0; i < 100 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (done) return;
    const int fd = open(fifo.c_str(), O_RDWR);  // lets a reader that waits on it go on
    unblocked = fd >= 0;
    if (fd >= 0) close(fd);
  });
  const bool found = DialogFontCache(QString::fromStdString(fifo)).Find(kSimSun9).has_value();
  done = true;
  // The join must come before unblocked is read: it is a plain bool that the thread writes, while
  // done is atomic because both threads use it at once.
  writer.join();
  EXPECT_FALSE(found);
  EXPECT_FALSE(unblocked) << "it waited on the pipe for a writer";
}

TEST_F(DialogFontCacheTest, StoresWhatItReadsBackAndMakesItsFolder) {
  const DialogFontEntry entry =
      Entry(QStringLiteral("宋体"), 12, QSize(6, 12), {"AR PL UMing CN", "文泉驿正黑"});
  ASSERT_TRUE(Cache().Store(entry));
  EXPECT_EQ(ReadFile(Path()),
            "dialog-fonts 1\n宋体\t12\t0\t0\t6\t12\tAR PL UMing CN\t文泉驿正黑\n");
  const auto found = Cache().Find(kSimSun9);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, entry.measure);
}

// The third Store has the same face and size as the first, so it replaces that entry rather than
// adding one: 7 by 17 stands in front, and Tahoma moves to second place.
TEST_F(DialogFontCacheTest, ANewMeasureReplacesTheOldAndComesFirst) {
  ASSERT_TRUE(Cache().Store(Entry(QStringLiteral("宋体"), 12, QSize(6, 12), {"A"})));
  ASSERT_TRUE(Cache().Store(Entry(QStringLiteral("Tahoma"), 11, QSize(5, 13), {"B"})));
  ASSERT_TRUE(Cache().Store(Entry(QStringLiteral("宋体"), 12, QSize(7, 17), {"C"})));
  EXPECT_EQ(ReadFile(Path()),
            "dialog-fonts 1\n宋体\t12\t0\t0\t7\t17\tC\nTahoma\t11\t0\t0\t5\t13\tB\n");
}

TEST_F(DialogFontCacheTest, KeepsTheSixteenNewest) {
  // Seventeen different sizes make seventeen separate entries, one more than is kept. With the
  // newest in front, size 17 leads, size 1 has dropped out and size 2 is last.
  for (int pixels = 1; pixels <= 17; ++pixels) {
    ASSERT_TRUE(Cache().Store(Entry(QStringLiteral("F"), pixels, QSize(6, 12), {})));
  }
  const auto entries = Cache().Entries();
  ASSERT_EQ(entries.size(), 16u);
  EXPECT_EQ(entries.front().request.pixelSize, 17);
  EXPECT_EQ(entries.back().request.pixelSize, 2);
}

TEST_F(DialogFontCacheTest, WritesAFileItCouldNotReadAfreshAndKeepsOnlyItsOwnEntries) {
  // The header is right and only the middle line is unreadable, so the 13-pixel entry must survive
  // the rewrite, behind the new one.
  WriteFile(m_dir.Path() + "/dialog-fonts", "dialog-fonts 1\ngarbage\n宋体\t13\t0\t0\t6\t12\tX\n");
  const DialogFontCache cache(QString::fromStdString(m_dir.Path() + "/dialog-fonts"));
  ASSERT_TRUE(cache.Store(Entry(QStringLiteral("宋体"), 12, QSize(6, 12), {"A"})));
  EXPECT_EQ(ReadFile(m_dir.Path() + "/dialog-fonts"),
            "dialog-fonts 1\n宋体\t12\t0\t0\t6\t12\tA\n宋体\t13\t0\t0\t6\t12\tX\n");
}

// A name holding the file's own separators would come back as other fields or entries, and a
// figure the reader does not believe would be written again at every start.
TEST_F(DialogFontCacheTest, RefusesWhatWouldNotReadBackAsItself) {
  for (const QString& name :
       {QStringLiteral("a\tb"), QStringLiteral("a\nb"), QStringLiteral("a\rb")}) {
    // Each separator is tried both as the face and as a family, since both are written into the
    // same line.
    EXPECT_FALSE(Cache().Store(Entry(name, 12, QSize(6, 12), {})));
    EXPECT_FALSE(Cache().Store(Entry(QStringLiteral("F"), 12, QSize(6, 12), {name})));
  }
  EXPECT_FALSE(Cache().Store(Entry(QStringLiteral("F"), 12, QSize(0, 12), {})));
  EXPECT_FALSE(Cache().Store(Entry(QStringLiteral("F"), 12, QSize(6, 12), {QString()})));
  DialogFontEntry heavy = Entry(QStringLiteral("F"), 12, QSize(6, 12), {});
  heavy.request.weight = 1001;
  EXPECT_FALSE(Cache().Store(heavy));
  // A refused Store must leave no entry behind either, not just return false.
  EXPECT_TRUE(Cache().Entries().empty());
}

// The working directory is the folder of drawings: nothing of the cache's may land there.
TEST_F(DialogFontCacheTest, KeepsNothingUnderARelativePath) {
  testsupport::ScopedWorkingDirectory inside(m_dir.Path());
  for (const QString& path : {QString(), QStringLiteral("dialog-fonts")}) {
    // Planted anew for each path, with an entry that would match: if the relative name were opened
    // from the working directory, Find would succeed and Store would change 6 by 12 to 7 by 14.
    WriteFile(m_dir.Path() + "/dialog-fonts", "dialog-fonts 1\n宋体\t12\t0\t0\t6\t12\tX\n");
    EXPECT_FALSE(DialogFontCache(path).Find(kSimSun9).has_value());
    EXPECT_FALSE(DialogFontCache(path).Store(Entry(QStringLiteral("宋体"), 12, QSize(7, 14), {})));
    EXPECT_EQ(ReadFile(m_dir.Path() + "/dialog-fonts"),
              "dialog-fonts 1\n宋体\t12\t0\t0\t6\t12\tX\n");
  }
  // The listing also catches a stray file under another name, which comparing the contents would
  // miss.
  EXPECT_EQ(testsupport::ListNames(m_dir.Path()), std::set<std::string>{"dialog-fonts"});
}

// Root too cannot make a folder inside a file.
TEST_F(DialogFontCacheTest, StoreFailsWhereTheFolderCannotBeMade) {
  // A plain file takes the name of the folder that Path() needs, and it must come through the
  // failed Store unchanged.
  WriteFile(m_dir.Path() + "/cache", "a file, not a folder");
  EXPECT_FALSE(Cache().Store(Entry(QStringLiteral("宋体"), 12, QSize(6, 12), {"A"})));
  EXPECT_EQ(ReadFile(m_dir.Path() + "/cache"), "a file, not a folder");
}

}  // namespace
