// Names of one folder that differ only in letter case: the table of the names a listing gave, and
// the warnings a generation tells of them, against the names grouped letter case aside.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "programfile/NamesSeen.h"
#include "programfile/WriteProgramFile.h"
#include "support/ForwardingFileSystem.h"
#include "support/GeneratorTest.h"
#include "support/TestSupport.h"

namespace programfile {
namespace {

using Repeats = std::vector<std::pair<std::uint64_t, std::size_t>>;

// The keys met more than once, counted one by one.
Repeats CountedRepeats(const std::vector<std::uint64_t>& fingerprints) {
  std::map<std::uint64_t, std::size_t> times;
  for (const std::uint64_t fingerprint : fingerprints) ++times[FolderNamesSeen::Key(fingerprint)];
  Repeats repeats;
  for (const auto& [key, count] : times) {
    if (count > 1) repeats.emplace_back(key, count);
  }
  return repeats;
}

// A fingerprint in the list `list` (its top 10 of 62 bits) with `low` as its low 32 bits.
std::uint64_t InList(std::uint64_t list, std::uint32_t low, std::uint64_t middle = 0) {
  return list << 52 | (middle & 0xFFFFF) << 32 | low;
}

struct TableCase {
  const char* label;
  std::vector<std::uint64_t> fingerprints;  ///< in the order met
};

// Pieces of a list, the names kept whole before there are lists, the table a list at a time is
// looked over in: each key met twice or more is told with how many times, and no other.
class FolderNamesSeenTest : public testing::TestWithParam<TableCase> {};

TEST_P(FolderNamesSeenTest, TellsEachKeyMetMoreThanOnceWithHowManyTimes) {
  FolderNamesSeen seen;
  for (const std::uint64_t fingerprint : GetParam().fingerprints) seen.Meet(fingerprint);

  EXPECT_EQ(seen.Repeated(), CountedRepeats(GetParam().fingerprints));
}

std::vector<std::uint64_t> Random(std::size_t count, std::uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<std::uint64_t> fingerprints;
  for (std::size_t i = 0; i < count; ++i) fingerprints.push_back(random() >> 2);
  return fingerprints;
}

// `fingerprints` with each of every `every`th met again `times` more, later on.
std::vector<std::uint64_t> Again(std::vector<std::uint64_t> fingerprints, std::size_t every,
                                 std::size_t times) {
  const std::size_t count = fingerprints.size();
  for (std::size_t i = 0; i < count; i += every) {
    const std::uint64_t again = fingerprints[i];
    for (std::size_t time = 1; time <= times; ++time) {
      const std::size_t at = std::min(fingerprints.size(), i + time * 997);
      fingerprints.insert(fingerprints.begin() + static_cast<std::ptrdiff_t>(at), again);
    }
  }
  return fingerprints;
}

std::vector<std::uint64_t> OneList(std::size_t count) {
  std::vector<std::uint64_t> fingerprints;
  for (std::size_t i = 0; i < count; ++i) {
    fingerprints.push_back(InList(7, static_cast<std::uint32_t>(i * 2654435761u)));
  }
  return fingerprints;
}

std::vector<std::uint64_t> SameLowBitsEverywhere() {
  std::vector<std::uint64_t> fingerprints;
  for (std::uint64_t list = 0; list < 1024; ++list) {
    for (std::uint32_t low = 0; low < 3; ++low) fingerprints.push_back(InList(list, low));
  }
  return fingerprints;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, FolderNamesSeenTest,
    testing::Values(TableCase{"None", {}}, TableCase{"KeptWhole", Again(Random(900, 1), 50, 2)},
                    TableCase{"MetAgainPastTheFirstThousand", Again(Random(3000, 2), 40, 1)},
                    // More pieces than a block holds.
                    TableCase{"SeveralBlocks", Again(Random(70000, 3), 500, 2)},
                    // 5,000 names in one list: many pieces, and a table of many slots.
                    TableCase{"ManyInOneList", Again(OneList(5000), 30, 3)},
                    // Alike in their low bits only, in different lists: no name twice.
                    TableCase{"SameLowBitsInEveryList", SameLowBitsEverywhere()},
                    // Alike in the 42 bits the table keeps: taken for one name.
                    TableCase{"AlikeInTheKeyOnly",
                              {InList(3, 5, 1), InList(3, 5, 2), InList(3, 6), InList(4, 5),
                               InList(3, 5, 3)}}),
    [](const testing::TestParamInfo<TableCase>& row) { return row.param.label; });

// The warnings for `listing`, the names of one folder as its listing gives them: the names that
// stand more than once letter case aside, in the order their first names come, as many as a
// report keeps, each with its names as they stand, as many as a warning lists.
std::vector<SameName> Grouped(const std::vector<std::string>& listing, const std::string& folder,
                              std::size_t& count) {
  std::map<std::string, std::vector<std::string>> byName;
  std::vector<std::string> order;
  for (const std::string& name : listing) {
    std::string folded = name;
    for (char& c : folded) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (byName[folded].empty()) order.push_back(folded);
    byName[folded].push_back(name);
  }
  std::vector<SameName> grouped;
  count = 0;
  for (const std::string& folded : order) {
    const std::vector<std::string>& names = byName[folded];
    if (names.size() < 2) continue;
    ++count;
    if (grouped.size() == Report::kMaxNamesKept) continue;
    SameName same{names.front(), {}, {}};
    same.folders.Add(folder);
    for (const std::string& name : names) same.names.Add(name);
    grouped.push_back(same);
  }
  return grouped;
}

void ExpectWarnings(const Report& report, const std::vector<std::string>& listing,
                    const std::string& folder) {
  std::size_t count = 0;
  const std::vector<SameName> expected = Grouped(listing, folder, count);
  EXPECT_EQ(report.sameNames.count, count);
  ASSERT_EQ(report.sameNames.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const SameName& told = report.sameNames[i];
    EXPECT_EQ(told.name, expected[i].name) << i;
    EXPECT_EQ(told.folders.items, expected[i].folders.items) << i;
    EXPECT_EQ(told.folders.count, 1u) << i;
    EXPECT_EQ(told.names.items, expected[i].names.items) << i;
    EXPECT_EQ(told.names.count, expected[i].names.count) << i;
  }
}

// Names in other letter cases, at random but the same each run.
std::string OtherCase(const std::string& name, std::mt19937& random) {
  for (;;) {
    std::string other = name;
    for (char& c : other) {
      if (c >= 'a' && c <= 'z' && random() % 2 == 0) c = static_cast<char>(c - 'a' + 'A');
    }
    if (other != name) return other;
  }
}

struct FolderCase {
  const char* label;
  std::size_t drawings;
  std::size_t twice;   ///< names that stand twice
  std::size_t thrice;  ///< names that stand three times
  std::size_t many;    ///< one name standing this many times, where not 0
};

class SameNamesOfOneFolderTest : public testsupport::GeneratorTest,
                                 public testing::WithParamInterface<FolderCase> {};

// However many names and however they come, the warnings are the names grouped letter case aside.
TEST_P(SameNamesOfOneFolderTest, AreTheNamesGroupedLetterCaseAside) {
  const FolderCase& c = GetParam();
  Touch("a1.asc");
  Touch("A1.ASC");
  VORNEX_REQUIRE(testsupport::ListNames(m_dir.Path()).size() == 2,
                 "needs a file system that tells letter case apart");
  std::mt19937 random(static_cast<unsigned>(c.drawings));
  for (std::size_t i = 0; i < c.drawings; ++i) {
    const std::string name = "sheet-" + std::to_string(i) + ".asc";
    Touch(name);
    const std::size_t others = i < c.twice ? 1 : i < c.twice + c.thrice ? 2 : 0;
    for (std::size_t other = 0; other < others; ++other) Touch(OtherCase(name, random));
  }
  if (c.many > 0) {
    const std::string name = "many-cases.asc";
    std::set<std::string> made{name};
    while (made.size() < c.many) made.insert(OtherCase(name, random));
    for (const std::string& other : made) Touch(other);
  }

  const Report report = Generate();

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  ExpectWarnings(report, testsupport::ListedDrawings(m_dir.Path()), m_dir.Path());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SameNamesOfOneFolderTest,
    testing::Values(FolderCase{"AFew", 10, 2, 1, 0},
                    // More names than are kept whole before they go to their lists.
                    FolderCase{"PastTheFirstThousand", 3000, 40, 5, 0},
                    // More warnings than a report keeps, and more names than one lists.
                    FolderCase{"MoreThanAreKept", 2500, 120, 10, 25}),
    [](const testing::TestParamInfo<FolderCase>& row) { return row.param.label; });

// A listing in the order a test gives: the same names a real one gives, in another order.
class SearchInOrder final : public platform::DirectorySearch {
 public:
  explicit SearchInOrder(std::vector<std::string> names) : m_names(std::move(names)) {}
  bool Next(std::string& name, platform::SystemError& /*error*/) override {
    if (m_next == m_names.size()) return false;
    name = m_names[m_next++];
    return true;
  }

 private:
  std::vector<std::string> m_names;
  std::size_t m_next = 0;
};

class ListedInOrder final : public testsupport::ForwardingFileSystem {
 public:
  explicit ListedInOrder(std::vector<std::string> order) : m_order(std::move(order)) {}
  std::unique_ptr<platform::DirectorySearch> FindEntries(const char* pattern,
                                                         platform::SystemError& error) override {
    const auto real = m_real.FindEntries(pattern, error);
    if (!real) return nullptr;
    std::vector<std::string> names;
    std::string name;
    while (real->Next(name, error)) names.push_back(name);
    if (error.code != 0) return nullptr;
    std::sort(names.begin(), names.end(),
              [this](const std::string& a, const std::string& b) { return Rank(a) < Rank(b); });
    return std::make_unique<SearchInOrder>(std::move(names));
  }

 private:
  std::size_t Rank(const std::string& name) const {
    return static_cast<std::size_t>(std::find(m_order.begin(), m_order.end(), name) -
                                    m_order.begin());
  }
  std::vector<std::string> m_order;
};

// Two pairs of names of one key each, whatever their fingerprints: x7808837 and x10047904, and
// x9927919 and x10289861.
constexpr const char* kX = "x7808837.asc";
constexpr const char* kY = "x10047904.asc";
constexpr const char* kP = "x9927919.asc";
constexpr const char* kQ = "x10289861.asc";

struct OrderCase {
  const char* label;
  std::vector<std::string> order;  ///< the folder's drawings, in the order it lists them
};

class SharedKeyTest : public testsupport::GeneratorTest,
                      public testing::WithParamInterface<OrderCase> {};

// Names that share the table's key only are no warning, and a name that stands twice is told
// with its own names and count, whichever of them comes first.
TEST_P(SharedKeyTest, TellsOnlyTheNamesThatStandTwice) {
  for (const auto& [a, b] : {std::make_pair(kX, kY), std::make_pair(kP, kQ)}) {
    ASSERT_EQ(FolderNamesSeen::Key(NamesSeen::Fingerprint(a)),
              FolderNamesSeen::Key(NamesSeen::Fingerprint(b)))
        << "the rows need two names the table takes for one: find another pair";
    ASSERT_NE(NamesSeen::Fingerprint(a), NamesSeen::Fingerprint(b));
  }
  const std::vector<std::string>& order = GetParam().order;
  for (const std::string& name : order) Touch(name);
  VORNEX_REQUIRE(testsupport::ListNames(m_dir.Path()).size() == order.size(),
                 "needs a file system that tells letter case apart");
  ListedInOrder fileSystem(order);

  Report report;
  {
    testsupport::ScopedWorkingDirectory inside(m_dir.Path());
    report = WriteProgramFile(fileSystem);
  }

  ASSERT_TRUE(report.Succeeded()) << report.error.reason;
  ExpectWarnings(report, order, m_dir.Path());
}

INSTANTIATE_TEST_SUITE_P(
    Orders, SharedKeyTest,
    testing::Values(OrderCase{"KeyAlone", {"a.asc", kX, "b.asc", kY, "c.asc"}},
                    OrderCase{"OtherNameFirst", {kY, "X7808837.ASC", "b.asc", kX}},
                    OrderCase{"OtherNameBetween", {kX, kY, "X7808837.asc"}},
                    OrderCase{"OtherNameLast", {"x7808837.ASC", kX, "X7808837.asc", kY}},
                    OrderCase{"BothTwice", {kP, kX, "X9927919.ASC", kY, kQ, "X10047904.ASC"}}),
    [](const testing::TestParamInfo<OrderCase>& row) { return row.param.label; });

}  // namespace
}  // namespace programfile
