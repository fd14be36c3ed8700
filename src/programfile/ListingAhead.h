// The folders of a tree listed ahead of the writer, several at once, and handed to it in the
// walk's own order.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Threads.h"
#include "programfile/Format.h"

namespace programfile {

/// Whether a subfolder that a listing gave is walked: a name the file cannot carry would stand in
/// every path below it, and so it is left out with all it holds.
inline bool IsWalked(const platform::DirectorySearch& entry, const std::string& name) {
  return entry.IsSubfolder() && entry.NameIsExact() && !FindUnsafeByte(name);
}

namespace ahead {

/// An entry of a folder listed ahead, as its listing told it.
struct Entry {
  std::uint32_t at;         ///< where its name starts in Node::names
  std::uint32_t size;       ///< its name's length; its short name follows it
  std::uint32_t shortSize;  ///< the short name's length
  std::uint8_t flags;
};

/// A folder of the tree: known once its parent's listing gave it, then opened and listed, ahead
/// of the writer or by it, then taken by the writer in the walk's order.
struct Node {
  enum class Stage : std::uint8_t { kWaiting, kListing, kListed, kTaken, kDropped };
  enum class Outcome : std::uint8_t { kListed, kNotEntered, kNotListed };

  std::string name;
  std::string shortName;
  /// Its place in the walk: the index of each folder on the way down to it among its parent's
  /// subfolders. One folder comes before another in the walk where its key is less.
  std::vector<std::uint32_t> key;
  Stage stage = Stage::kWaiting;
  /// Set by the thread that listed it, as it hands it on: the writer's look without the lock.
  std::atomic<bool> listed{false};

  std::shared_ptr<platform::Folder> parent;  ///< until it is opened
  std::shared_ptr<platform::Folder> folder;  ///< while a subfolder is still to open, or listed
  platform::FolderId id;
  Outcome outcome = Outcome::kListed;
  platform::SystemError error;  ///< why it could not be entered or listed

  // The first entries of its listing, read ahead; `search` gives the rest, where it did not end.
  std::vector<Entry> entries;
  std::string names;
  std::unique_ptr<platform::DirectorySearch> search;
  platform::SystemError listingError;  ///< where the listing ended with a failure
  std::size_t bytes = 0;               ///< held for it, counted against the window

  /// Its subfolders to walk, in listing order; each let go of once the writer took it.
  std::vector<std::shared_ptr<Node>> children;
};

/// For a heap whose top is the folder that comes first.
struct Later {
  bool operator()(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) const {
    return b->key < a->key;
  }
};

}  // namespace ahead

class ListingAhead;

/// The listing of one folder as the writer reads it: what was read ahead, then the rest from the
/// system. A subfolder found in the rest is handed to the threads at once.
class Listing final : public platform::DirectorySearch {
 public:
  /// A working directory's search, outside a tree.
  explicit Listing(std::unique_ptr<platform::DirectorySearch> search) : m_live(std::move(search)) {}
  /// A folder of a tree.
  Listing(ListingAhead& ahead, std::shared_ptr<ahead::Node> node);

  bool Next(std::string& name, platform::SystemError& error) override;
  bool NameIsExact() const override;
  bool Matches() const override;
  bool IsSubfolder() const override;
  std::string ShortName() const override;
  /// Whether the entry Next() gave is a subfolder that the walk goes into.
  bool Kept() const { return m_kept; }

 private:
  ListingAhead* m_ahead = nullptr;
  std::shared_ptr<ahead::Node> m_node;
  std::unique_ptr<platform::DirectorySearch> m_live;
  std::size_t m_at = 0;
  const ahead::Entry* m_entry = nullptr;  ///< the entry given, where it was read ahead
  bool m_kept = false;
  bool m_ended = false;
};

/// The threads that list a tree's folders ahead of the writer, in the order it will take them:
/// always the first folder still waiting in the walk's order, however many it has found. Each
/// folder is opened from its parent by name, as the walk would. The folders listed ahead and not
/// yet taken are bounded, in number and in bytes, so memory stays flat however large the tree;
/// the writer lists a folder itself where no thread has begun it. Threads start with the first
/// subfolder found, so a tree of one folder starts none: a few, and all of them once listings turn
/// out slow; the destructor stops and joins them.
class ListingAhead {
 public:
  /// Folders listed ahead and not yet taken, at most; and the bytes their listings hold.
  static constexpr std::size_t kWindow = 256;
  static constexpr std::size_t kWindowBytes = std::size_t{4} * 1024 * 1024;

  /// `threads`: how many list at once beside the writer; 0 lists each folder as the writer
  /// reaches it.
  explicit ListingAhead(unsigned threads);
  ~ListingAhead();
  ListingAhead(const ListingAhead&) = delete;
  ListingAhead& operator=(const ListingAhead&) = delete;

  /// The top folder, opened and its search started by the walk: taken, listed by the writer.
  std::shared_ptr<ahead::Node> Top(std::unique_ptr<platform::Folder> folder,
                                   std::unique_ptr<platform::DirectorySearch> search);
  /// The subfolder `index` of `parent`, which the writer has listed to its end, once it is
  /// opened and its listing started: waited for where a thread lists it, listed here where none
  /// has begun it. Its outcome tells whether it was.
  std::shared_ptr<ahead::Node> Take(ahead::Node& parent, std::size_t index);
  /// `node`, taken, is not walked: what was found ahead below it is let go of.
  void Drop(const std::shared_ptr<ahead::Node>& node);
  /// What the writer is done with (a folder, a node), closed and freed by a thread that is awake
  /// anyway: the system's calls to close a folder are not the writer's time.
  void LetGo(std::shared_ptr<void> done);

 private:
  friend class Listing;

  /// A subfolder that the writer's own reading of `parent` found.
  void Found(ahead::Node& parent, const std::string& name, std::string shortName);
  std::size_t Wanted(std::size_t added);
  void Wake(std::size_t threads);
  void Push(std::shared_ptr<ahead::Node> node);
  bool AnyWaiting();
  std::shared_ptr<ahead::Node> Pop();
  void StartThreads();
  bool StartThread();
  static void Run(void* self);
  void Work();
  /// Opens `node` from its parent and starts its listing; with `readAhead`, reads its first
  /// entries too, and the subfolders among them.
  static void Open(ahead::Node& node, bool readAhead,
                   std::vector<std::shared_ptr<ahead::Node>>* children);
  static void LetGo(ahead::Node& node);
  void HandOver(std::vector<std::shared_ptr<void>>& done);
  /// `done`: where the mutex is held, what to let go of once it is not.
  std::size_t Taken(const ahead::Node& node, std::vector<std::shared_ptr<void>>* done);
  std::size_t WakeHeldBack();
  void PopStale(std::vector<std::shared_ptr<void>>& done);

  unsigned m_threadsWanted;
  std::size_t m_window;  ///< kWindow, or fewer where the process may hold few folders open
  platform::Mutex m_mutex;
  platform::Condition m_work;   ///< threads wait here for a folder to list
  platform::Condition m_taken;  ///< the writer waits here for the folder it takes
  /// The folders known and not yet listed, the first in the walk's order on top.
  std::vector<std::shared_ptr<ahead::Node>> m_waiting;
  // Changed under the lock, but for the writer's taking of a folder listed.
  std::atomic<std::size_t> m_ahead{0};  ///< folders being listed or listed by threads, not taken
  std::atomic<std::size_t> m_bytes{0};  ///< what the listed ones hold
  std::size_t m_idle = 0;               ///< threads waiting for work
  std::size_t m_woken = 0;              ///< of those, woken and not yet running
  // The last listings, a bit each: 1 where slow, and where long.
  std::uint16_t m_recentSlow = 0;
  std::uint16_t m_recentLong = 0;
  const ahead::Node* m_awaited = nullptr;
  std::atomic<bool> m_heldBack{false};  ///< a thread waits for the window, not for work
  bool m_stop = false;
  bool m_startFailed = false;  ///< the system started no more threads: none is asked again
  // The writer's own: threads were started, and some run, to let go of what it is done with.
  bool m_started = false;
  bool m_threadsStarted = false;
  std::vector<std::unique_ptr<platform::Thread>> m_threads;
  std::vector<std::shared_ptr<void>> m_writerLetGo;  ///< the writer's own, handed over at its lock
  std::vector<std::shared_ptr<void>> m_letGo;        ///< for a thread to let go of
};

}  // namespace programfile
