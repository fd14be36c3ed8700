// The identities of the folders a walk has listed, so that none is listed twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace programfile {

// The folders a walk has listed, by their identity, so that one reached again by any path (a
// bind mount beside its original, a share mounted twice) is walked once. The whole identity is
// kept, not a fingerprint: two folders taken for one would lose one's drawings. Each volume's
// file numbers are a table of their own, 8 bytes a slot, filled up to seven in eight before it
// doubles: 9 to 18 bytes a folder. A walk mostly stays on one volume.
class FoldersWalked {
 public:
  // Keeps `id` and returns true, or false where it was kept before.
  bool Add(const platform::FolderId& id) {
    Volume* volume = nullptr;
    for (Volume& known : m_volumes) {
      if (known.volume == id.volume) volume = &known;
    }
    if (volume == nullptr) volume = &m_volumes.emplace_back(Volume{id.volume, {}, 0, false});
    if (id.file == 0) {  // 0 marks an empty slot
      const bool isNew = !volume->hasZero;
      volume->hasZero = true;
      return isNew;
    }
    if ((volume->used + 1) * 8 > volume->slots.size() * 7) Grow(*volume);
    std::uint64_t& slot = Find(*volume, id.file);
    if (slot != 0) return false;
    slot = id.file;
    ++volume->used;
    return true;
  }

 private:
  struct Volume {
    unsigned long long volume;
    std::vector<std::uint64_t> slots;
    std::size_t used;
    bool hasZero;
  };

  static std::uint64_t& Find(Volume& volume, std::uint64_t file) {
    std::uint64_t hash = file;  // inode numbers come in runs: mixed, so that runs do not cluster
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    const std::size_t mask = volume.slots.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    while (volume.slots[at] != 0 && volume.slots[at] != file) at = (at + 1) & mask;
    return volume.slots[at];
  }

  static void Grow(Volume& volume) {
    std::vector<std::uint64_t> old = std::move(volume.slots);
    volume.slots.assign(old.empty() ? 64 : old.size() * 2, 0);
    for (const std::uint64_t file : old) {
      if (file != 0) Find(volume, file) = file;
    }
  }

  std::vector<Volume> m_volumes;
};

}  // namespace programfile
