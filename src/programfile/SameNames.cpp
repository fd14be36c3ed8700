// The names that stand more than once: met in a tree's folders, or told from a folder's listing.
#include "programfile/SameNames.h"

#include <algorithm>
#include <cstddef>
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

namespace {

// A key of FolderNamesSeen that the folder's first listing gave more than once.
struct KeyMet {
  std::uint64_t key;
  std::size_t times;    ///< in the first listing
  std::size_t left;     ///< of those, not yet given by the second listing
  std::size_t first;    ///< its first Bearer; SIZE_MAX: none yet
  std::size_t bearers;  ///< how many fingerprints the second listing gave it
};

// A fingerprint of such a key, as the second listing gives it.
struct Bearer {
  std::uint64_t fingerprint;
  std::size_t count;  ///< of its names in the second listing
  std::size_t kept;   ///< its warning in Findings::sameNames; SIZE_MAX: none
  std::size_t next;   ///< the next Bearer of its key; SIZE_MAX: none
};

}  // namespace

// The names of the working directory that differ only in letter case. The table tells which of
// its keys more than one drawing bears: where none does, no name stands twice. Otherwise the
// second listing gives the names themselves, in its order, and ends once it gave every name of
// those keys. A key stands for one name, with as many names as the first listing met, as it does
// but at odds of one in 2^42; where the second listing gives it to names of more than one
// fingerprint, each is counted there, and one met once is no warning (a place it took among the
// first kMaxNamesKept is then not given to the next).
bool SameNames::TellOneFolder(const Walk& walk, Pace& pace) {
  std::vector<KeyMet> keys;
  std::size_t left = 0;  // names of these keys the second listing has still to give
  for (const auto& [key, times] : m_here.Repeated()) {
    keys.push_back({key, times, times, SIZE_MAX, 0});
    left += times;
  }
  m_here = FolderNamesSeen();  // its memory let go before the folder is listed again
  if (keys.empty()) return true;

  // In the order the listing gives their first names.
  CappedList<SameName>& sameNames = m_findings.sameNames;
  std::vector<Bearer> bearers;
  platform::SystemError error;
  const auto names = walk.ListAgain(error);
  std::string name;
  while (left > 0 && names && names->Next(name, error)) {
    if (!pace.Entry(false)) return false;
    if (!names->NameIsExact() || FindUnsafeByte(name)) continue;
    const std::uint64_t fingerprint = NamesSeen::Fingerprint(name);
    const std::uint64_t key = FolderNamesSeen::Key(fingerprint);
    const auto met =
        std::lower_bound(keys.begin(), keys.end(), key,
                         [](const KeyMet& k, std::uint64_t value) { return k.key < value; });
    if (met == keys.end() || met->key != key) continue;
    if (met->left > 0) {
      --met->left;
      --left;
    }
    std::size_t* link = &met->first;
    while (*link != SIZE_MAX && bearers[*link].fingerprint != fingerprint) {
      link = &bearers[*link].next;
    }
    std::size_t at = *link;
    if (at == SIZE_MAX) {
      at = bearers.size();
      *link = at;  // before the list grows, which may move what `link` points at
      bearers.push_back({fingerprint, 0, SIZE_MAX, SIZE_MAX});
      ++met->bearers;
    }
    Bearer& bearer = bearers[at];
    ++bearer.count;
    if (bearer.kept == SIZE_MAX) {
      if (sameNames.size() == kMaxNamesKept) continue;
      SameName same{name, {}, {}};
      same.folders.Add(walk.Names().FullPath(0));
      same.names.count = met->times;
      sameNames.items.push_back(std::move(same));
      bearer.kept = sameNames.size() - 1;
    }
    SameName& same = sameNames[bearer.kept];
    if (same.names.size() < kMaxNamesListed) same.names.items.push_back(name);
  }

  // A key the second listing gave to one fingerprint, or to none (it failed), is one name.
  std::vector<bool> dropped(sameNames.size(), false);
  sameNames.count = 0;
  for (const KeyMet& met : keys) {
    if (met.bearers <= 1) {
      ++sameNames.count;
      continue;
    }
    for (std::size_t at = met.first; at != SIZE_MAX; at = bearers[at].next) {
      const Bearer& bearer = bearers[at];
      if (bearer.count >= 2) ++sameNames.count;
      if (bearer.kept == SIZE_MAX) continue;
      sameNames[bearer.kept].names.count = bearer.count;
      dropped[bearer.kept] = bearer.count < 2;
    }
  }
  std::size_t kept = 0;
  for (std::size_t at = 0; at < sameNames.size(); ++at) {
    if (dropped[at]) continue;
    if (kept != at) sameNames.items[kept] = std::move(sameNames.items[at]);
    ++kept;
  }
  sameNames.items.resize(kept);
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
