// Filling a message's %1 to %9: any order, any number of times, and what is no marker left alone.

#include <gtest/gtest.h>

#include "texts/Inserts.h"

namespace texts {
namespace {

TEST(InsertsTest, FillsOneToNineInAnyOrderAndLeavesTheRest) {
  const struct {
    const char* pattern;
    std::string filled;
  } rows[] = {
      {"cannot write %1: %2", "cannot write A: B"},
      {"%2，%1", "B，A"},                          // a translation's own order
      {"%1%1", "AA"},                              // one argument twice
      {"%3 stays", "%3 stays"},                    // no third argument
      {"100% and %0 and %", "100% and %0 and %"},  // not a marker
      {"%9", "%9"},
      {"", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Fill(row.pattern, {"A", "B"}), row.filled) << row.pattern;
  }
  EXPECT_EQ(Fill("%1 %9", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}), "1 9");
}

}  // namespace
}  // namespace texts
