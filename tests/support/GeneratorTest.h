#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "programfile/WriteProgramFile.h"
#include "support/TestSupport.h"

namespace testsupport {

/// A fresh directory to generate in, and what the generator's tests ask of it.
class GeneratorTest : public testing::Test {
 protected:
  programfile::Report Generate() {
    ScopedWorkingDirectory inside(m_dir.Path());
    return programfile::WriteProgramFile();
  }
  std::string Output() const { return ReadFile(m_dir / "vornex.prg"); }
  void Touch(const std::string& name) const { WriteFile(m_dir / name, "drawing\r\n"); }
  /// The full paths the file must name: the system's own listing of the drawings, in its order.
  std::vector<std::string> ListedPaths() const {
    std::vector<std::string> paths;
    for (const auto& name : ListedDrawings(m_dir.Path())) paths.push_back(m_dir / name);
    return paths;
  }

  // The user's old file and everything else in the directory are exactly as they were.
  void ExpectNothingChanged(const std::set<std::string>& namesBefore,
                            const std::string& oldContent) const {
    EXPECT_EQ(ListNames(m_dir.Path()), namesBefore) << "an entry was added or removed";
    EXPECT_EQ(Output(), oldContent);
  }

  TempDir m_dir;
};

}  // namespace testsupport
