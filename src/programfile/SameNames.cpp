// The names that stand more than once: met in a tree's folders, or told from a folder's listing.
#include "programfile/SameNames.h"

#include <algorithm>
#include <cstdint>

#include "programfile/Format.h"

namespace programfile {

void SameNames::MeetInTree(const std::string& name, std::uint32_t folder) {
  bool isNew = false;
  const std::size_t slot = m_seen.Meet(name, folder, isNew);
  if (isNew) return;
  std::uint64_t& flags = m_seen.Flags(slot);
  if (m_seen.Folder(slot) == folder) {
    MetTwiceHere(name, folder, flags);
    return;
  }
  flags &= ~NamesSeen::kToldHere;
  MetAcross(name, folder, slot);
}

void SameNames::MetTwiceHere(const std::string& name, std::uint32_t folder, std::uint64_t& flags) {
  // A folder's names all come in its own listing: met in it last, met twice in it, in another
  // letter case.
  const std::uint64_t key = flags & NamesSeen::kKey;
  if ((flags & NamesSeen::kToldHere) == 0) {
    flags |= NamesSeen::kToldHere;
    SameName same{name, {}, {}};
    same.folders.Add(m_folders.FullPath(folder));
    same.names.count = 1;  // the first of them, met before it was known to be one
    if (m_findings.sameNames.Add(std::move(same))) {
      m_hereKept.emplace_back(key, m_findings.sameNames.size() - 1);
    }
  }
  for (const auto& [kept, index] : m_hereKept) {
    if (kept != key) continue;
    SameName& same = m_findings.sameNames[index];
    if (++same.names.count <= kMaxNamesListed) same.names.items.push_back(name);
  }
}

void SameNames::MetAcross(const std::string& name, std::uint32_t folder, std::size_t slot) {
  std::uint64_t& flags = m_seen.Flags(slot);
  const std::uint64_t key = flags & NamesSeen::kKey;
  if ((flags & NamesSeen::kToldAcross) == 0) {
    flags |= NamesSeen::kToldAcross;
    SameName same{name, {}, {}};
    same.folders.Add(m_folders.FullPath(m_seen.Folder(slot)));
    if (m_findings.sameNames.Add(std::move(same))) {
      m_acrossKept.emplace_back(key, m_findings.sameNames.size() - 1);
    }
  }
  for (const auto& [kept, index] : m_acrossKept) {
    if (kept != key) continue;
    SameName& same = m_findings.sameNames[index];
    same.folders.Add(m_folders.FullPath(folder));
  }
  m_seen.SetFolder(slot, folder);
}

bool SameNames::FolderListed(const Walk& walk, Pace& pace) {
  if (!m_tree && !TellOneFolder(walk, pace)) return false;
  return m_hereKept.empty() || ListRepeatsAgain(walk, pace);
}

// The names of the working directory that differ only in letter case, from the fingerprints of
// its drawings' names. Sorted, they show which stand more than once; the names themselves come
// from a second listing, only where some do.
bool SameNames::TellOneFolder(const Walk& walk, Pace& pace) {
  std::vector<std::uint64_t>& fingerprints = m_fingerprints;
  std::sort(fingerprints.begin(), fingerprints.end());
  std::vector<std::pair<std::uint64_t, std::size_t>> shared;  // fingerprint, how many
  for (std::size_t at = 0; at < fingerprints.size();) {
    std::size_t end = at + 1;
    while (end < fingerprints.size() && fingerprints[end] == fingerprints[at]) ++end;
    if (end - at > 1) shared.emplace_back(fingerprints[at], end - at);
    at = end;
  }
  std::vector<std::uint64_t>().swap(fingerprints);
  if (shared.empty()) return true;
  CappedList<SameName>& sameNames = m_findings.sameNames;
  sameNames.count = shared.size();
  // In the order the listing gives their first names.
  std::vector<std::size_t> kept(shared.size(), SIZE_MAX);
  platform::SystemError error;
  const auto names = walk.ListAgain(error);
  std::string name;
  std::size_t sinceTold = 0;
  while (names && names->Next(name, error)) {
    if (++sinceTold == Pace::kEvery && !pace.Tell(false)) return false;
    if (!names->NameIsExact() || FindUnsafeByte(name)) continue;
    const std::uint64_t key = NamesSeen::Fingerprint(name);
    const auto at =
        std::lower_bound(shared.begin(), shared.end(), std::make_pair(key, std::size_t{0}));
    if (at == shared.end() || at->first != key) continue;
    std::size_t& index = kept[static_cast<std::size_t>(at - shared.begin())];
    if (index == SIZE_MAX) {
      if (sameNames.size() == kMaxNamesKept) continue;
      SameName same{name, {}, {}};
      same.folders.Add(walk.Names().FullPath(0));
      same.names.count = at->second;
      sameNames.items.push_back(std::move(same));
      index = sameNames.size() - 1;
    }
    SameName& same = sameNames[index];
    if (same.names.size() < kMaxNamesListed) same.names.items.push_back(name);
  }
  return true;
}

// The first of each name met twice in the folder was met before it was known to be: the names as
// they stand come from a second listing, of this folder only, and only where it lists them all
// again.
bool SameNames::ListRepeatsAgain(const Walk& walk, Pace& pace) {
  platform::SystemError again;
  auto names = walk.ListAgain(again);
  std::vector<std::vector<std::string>> found(m_hereKept.size());
  std::vector<std::size_t> counts(m_hereKept.size());
  std::string name;
  while (names && names->Next(name, again)) {
    if (!pace.Entry(false)) return false;
    if (!names->NameIsExact() || FindUnsafeByte(name)) continue;
    const std::uint64_t key = NamesSeen::Fingerprint(name);
    for (std::size_t i = 0; i < m_hereKept.size(); ++i) {
      if (m_hereKept[i].first != key) continue;
      if (++counts[i] <= kMaxNamesListed) found[i].push_back(name);
    }
  }
  for (std::size_t i = 0; names && again.code == 0 && i < m_hereKept.size(); ++i) {
    SameName& same = m_findings.sameNames[m_hereKept[i].second];
    if (counts[i] == same.names.count) same.names.items = std::move(found[i]);
  }
  m_hereKept.clear();
  return true;
}

}  // namespace programfile
