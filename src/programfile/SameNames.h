// The names that stand more than once, in a tree's folders or in one folder, as a generation
// meets them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "programfile/FolderNames.h"
#include "programfile/NamesSeen.h"
#include "programfile/Pace.h"
#include "programfile/Walk.h"
#include "programfile/WriteProgramFile.h"

namespace programfile {

/// Tells in Findings::sameNames the drawings' names that stand more than once, letter case aside:
/// met (Meet) in more than one folder of a tree, or twice in one folder. Each is told where it is
/// met again; the names of one folder as they stand come from a second listing of it, once it is
/// listed (FolderListed), only where some stand twice.
class SameNames {
 public:
  SameNames(bool tree, const FolderNames& folders, Findings& findings)
      : m_tree(tree), m_folders(folders), m_findings(findings), m_seen(true) {}

  /// A drawing written, of the folder `folder` (FolderPath::record).
  void Meet(const std::string& name, std::uint32_t folder) {
    if (m_tree) {
      MeetInTree(name, folder);
    } else {
      m_here.Meet(NamesSeen::Fingerprint(name));
    }
  }

  /// The folder `walk` listed last was listed to its end: its names that stood twice in it are
  /// told as they stand, from its second listing. False where `pace` was asked to stop.
  bool FolderListed(const Walk& walk, Pace& pace);

 private:
  void MeetInTree(const std::string& name, std::uint32_t folder);
  void MetTwiceHere(const std::string& name, std::uint32_t folder, std::uint64_t& flags);
  void MetAcross(const std::string& name, std::uint32_t folder, std::size_t slot);
  bool TellOneFolder(const Walk& walk, Pace& pace);
  bool ListRepeatsAgain(const Walk& walk, Pace& pace);

  bool m_tree;
  const FolderNames& m_folders;
  Findings& m_findings;
  NamesSeen m_seen;
  // One folder's names, four bytes each, looked over together once it is listed: the pages the
  // system maps one at a time are most of what the check costs, more than the looking.
  FolderNamesSeen m_here;
  // The warnings kept for names in more than one folder, and for names twice in the folder being
  // listed, by fingerprint: few, and looked up only when a name is met again.
  std::vector<std::pair<std::uint64_t, std::size_t>> m_acrossKept;
  std::vector<std::pair<std::uint64_t, std::size_t>> m_hereKept;
};

}  // namespace programfile
