// The table of the names a generation has met, as fingerprints, for the same-name warnings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace programfile {

/// Which names a generation has met, and in which folder last, for the warning of names that stand
/// more than once. A name is kept as a 62-bit fingerprint
// only, so that memory is a few bytes a drawing, not its name; two names alike in print are
// taken for one at odds of one in 2^62, which would cost a warning too many, never a drawing.
// With folders, as a tree's walk keeps them, 12 bytes a slot; without, 8. The table doubles once
// four fifths full.
class NamesSeen {
 public:
  static constexpr std::uint64_t kKey = (std::uint64_t{1} << 62) - 1;
  /// A warning was made for the name standing twice in the folder it was met in last.
  static constexpr std::uint64_t kToldHere = std::uint64_t{1} << 62;
  /// A warning was made for the name standing in more than one folder.
  static constexpr std::uint64_t kToldAcross = std::uint64_t{1} << 63;

  explicit NamesSeen(bool folders) : m_withFolders(folders) {}

  // The slot of `name`, new with `folder` if the name was not met before (`isNew`).
  std::size_t Meet(std::string_view name, std::uint32_t folder, bool& isNew) {
    if ((m_used + 1) * 5 > m_keys.size() * 4) Grow();
    const std::uint64_t key = Fingerprint(name);
    const std::size_t at = Find(key);
    isNew = m_keys[at] == 0;
    if (isNew) {
      m_keys[at] = key;
      if (m_withFolders) m_folders[at] = folder;
      ++m_used;
    }
    return at;
  }

  std::uint64_t& Flags(std::size_t slot) { return m_keys[slot]; }
  std::uint32_t Folder(std::size_t slot) const { return m_withFolders ? m_folders[slot] : 0; }
  void SetFolder(std::size_t slot, std::uint32_t folder) {
    if (m_withFolders) m_folders[slot] = folder;
  }

  // FNV-1a over the name with ASCII letters folded, then mixed so that the low bits index well;
  // never 0, which marks an empty slot.
  static std::uint64_t Fingerprint(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : name) {
      const unsigned char byte = static_cast<unsigned char>(c);
      hash ^= byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
      hash *= 1099511628211ULL;
    }
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    hash &= kKey;
    return hash == 0 ? 1 : hash;
  }

 private:
  std::size_t Find(std::uint64_t key) const {
    const std::size_t mask = m_keys.size() - 1;
    std::size_t at = static_cast<std::size_t>(key) & mask;
    while (m_keys[at] != 0 && (m_keys[at] & kKey) != key) at = (at + 1) & mask;
    return at;
  }

  void Grow() {
    std::vector<std::uint64_t> keys = std::move(m_keys);
    std::vector<std::uint32_t> folders = std::move(m_folders);
    m_keys.assign(keys.empty() ? 1024 : keys.size() * 2, 0);
    if (m_withFolders) m_folders.assign(m_keys.size(), 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == 0) continue;
      const std::size_t at = Find(keys[i] & kKey);
      m_keys[at] = keys[i];
      if (m_withFolders) m_folders[at] = folders[i];
    }
  }

  bool m_withFolders;
  std::vector<std::uint64_t> m_keys;  ///< fingerprint and flags; 0: an empty slot
  std::vector<std::uint32_t> m_folders;
  std::size_t m_used = 0;
};

}  // namespace programfile
