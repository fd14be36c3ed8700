// The tables of the names a generation has met, as fingerprints, for the same-name warnings.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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

/// The names one folder's listing gives, for the warning of names that stand twice in it: four
/// bytes a name, looked over once the folder is listed (Repeated). Of a name's fingerprint
/// (NamesSeen::Fingerprint) it keeps 42 bits (Key): the top 10 choose one of 1,024 lists, the low
/// 32 are kept in it. Names alike in those are taken for one at odds of one in 2^42, which the
/// folder's second listing, made only where some stand twice, tells apart by their whole
/// fingerprints. The lists grow by pieces that never move, so that memory is what the names take:
/// no table twice over while it grows, nor a part of one left empty. Names are kept whole as they
/// come, 2,048 at a time, before they go to their lists: a folder of no more has none.
class FolderNamesSeen {
 public:
  /// What of `fingerprint` tells names apart here.
  static std::uint64_t Key(std::uint64_t fingerprint) {
    return ((fingerprint >> kListShift) & (kLists - 1)) << 32 | (fingerprint & 0xFFFFFFFF);
  }

  void Meet(std::uint64_t fingerprint) {
    if (m_staged.capacity() == 0) m_staged.reserve(kStaged);
    m_staged.push_back(fingerprint);
    if (m_staged.size() == kStaged) Scatter();
  }

  /// The keys met more than once, in order, each with how many times it was met.
  std::vector<std::pair<std::uint64_t, std::size_t>> Repeated() {
    std::vector<std::uint64_t> again;  // a key each time it was met after its first
    if (m_lists.empty()) {
      std::vector<std::uint64_t> keys;
      for (const std::uint64_t staged : m_staged) keys.push_back(Key(staged));
      std::sort(keys.begin(), keys.end());
      for (std::size_t at = 1; at < keys.size(); ++at) {
        if (keys[at] == keys[at - 1]) again.push_back(keys[at]);
      }
    } else {
      Scatter();
      FindAgain(again);
      std::sort(again.begin(), again.end());
    }
    std::vector<std::pair<std::uint64_t, std::size_t>> repeated;
    for (std::size_t at = 0; at < again.size();) {
      std::size_t end = at + 1;
      while (end < again.size() && again[end] == again[at]) ++end;
      repeated.emplace_back(again[at], end - at + 1);
      at = end;
    }
    return repeated;
  }

 private:
  static constexpr std::uint64_t kLists = 1024;
  static constexpr int kListShift = 52;  // the top 10 of a fingerprint's 62 bits
  // A piece is 64 bytes: the low bits of 15 fingerprints, and the number of the piece before it
  // in its list (0: none), pieces being numbered from 1.
  static constexpr std::uint32_t kPerPiece = 15;
  static constexpr std::uint32_t kPiecesPerBlock = 4096;
  // Names are kept whole as they come and given to their lists so many at a time: a name costs
  // a write next to the one before, and a folder of no more needs no lists.
  static constexpr std::size_t kStaged = 2048;

  struct List {
    std::uint32_t last = 0;  ///< its newest piece; 0: none
    std::uint32_t count = 0;
  };

  std::uint32_t* Piece(std::uint32_t number) const {
    const std::uint32_t at = number - 1;
    return m_blocks[at / kPiecesPerBlock].get() +
           std::size_t{at % kPiecesPerBlock} * (kPerPiece + 1);
  }

  void Scatter() {
    if (m_lists.empty()) m_lists.resize(kLists);
    for (const std::uint64_t staged : m_staged) Add(staged);
    m_staged.clear();
  }

  void Add(std::uint64_t fingerprint) {
    List& list = m_lists[static_cast<std::size_t>((fingerprint >> kListShift) & (kLists - 1))];
    if (list.count % kPerPiece == 0) {
      // Blocks of 256 KiB, which the C library maps on their own, a page once a name is first
      // written in it, and gives back to the system as soon as the folder is looked over: pages
      // kept to the process's end cost its file's sync and its exit on some systems (on a
      // paravirtualized one, 6% of a run of 100,000 drawings).
      if (m_pieces % kPiecesPerBlock == 0) {
        m_blocks.emplace_back(new std::uint32_t[std::size_t{kPiecesPerBlock} * (kPerPiece + 1)]);
      }
      ++m_pieces;
      Piece(m_pieces)[kPerPiece] = list.last;
      list.last = m_pieces;
    }
    Piece(list.last)[list.count % kPerPiece] = static_cast<std::uint32_t>(fingerprint);
    ++list.count;
  }

  // Adds to `again` each key met after its first, a list at a time, in a table of a few
  // kilobytes whose slots are marked with the list whose name they hold: none is cleared between
  // lists.
  void FindAgain(std::vector<std::uint64_t>& again) const {
    std::size_t most = 0;
    for (const List& list : m_lists) most = std::max<std::size_t>(most, list.count);
    std::size_t size = 16;
    while (size < 2 * most) size *= 2;
    std::vector<std::uint64_t> slots(size, 0);
    for (std::uint64_t at = 0; at < kLists; ++at) {
      const std::uint64_t mark = (at + 1) << 32;
      const List& list = m_lists[static_cast<std::size_t>(at)];
      std::uint32_t inPiece = (list.count + kPerPiece - 1) % kPerPiece + 1;
      for (std::uint32_t piece = list.last; piece != 0;
           piece = Piece(piece)[kPerPiece], inPiece = kPerPiece) {
        const std::uint32_t* low = Piece(piece);
        for (std::uint32_t i = 0; i < inPiece; ++i) {
          std::size_t slot = low[i] & (size - 1);
          while ((slots[slot] >> 32) == at + 1 && slots[slot] != (mark | low[i])) {
            slot = (slot + 1) & (size - 1);
          }
          if (slots[slot] == (mark | low[i])) {
            again.push_back(at << 32 | low[i]);
          } else {
            slots[slot] = mark | low[i];
          }
        }
      }
    }
  }

  std::vector<std::uint64_t> m_staged;
  std::vector<List> m_lists;
  std::vector<std::unique_ptr<std::uint32_t[]>> m_blocks;
  std::uint32_t m_pieces = 0;
};

}  // namespace programfile
