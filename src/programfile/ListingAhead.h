// The folders of a tree listed ahead of the writer, several at once, and handed to it in the
// walk's own order.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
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
  std::uint32_t at;         ///< where its name starts in Read::names
  std::uint32_t size;       ///< its name's length; its short name follows it
  std::uint32_t shortSize;  ///< the short name's length
  std::uint8_t flags;
};

struct Node;

/// What a thread read of a folder ahead of the writer: its first entries, and where it did not
/// reach the end, the listing to go on with.
struct Read {
  std::vector<Entry> entries;
  std::string names;
  std::unique_ptr<platform::DirectorySearch> search;
  platform::SystemError error;         ///< where the listing ended with a failure
  platform::SystemError listingError;  ///< where it could not be started
  bool listed = false;                 ///< its listing was started
};

/// A folder of the tree: known once its parent's listing gave it, then opened and listed, ahead
/// of the writer or by it, then taken by the writer in the walk's order. Shared by the list, the
/// thread that lists it, the writer and its own subfolders (`refs`); every field is the mutex's.
struct Node {
  enum class Stage : std::uint8_t { kWaiting, kListing, kListed, kTaken, kDropped };
  enum class Outcome : std::uint8_t { kListed, kNotEntered, kNotListed };

  std::string name;
  std::string shortName;
  Node* parent = nullptr;
  std::uint32_t depth = 0;
  Stage stage = Stage::kWaiting;
  Outcome outcome = Outcome::kListed;
  bool writerLists = false;  ///< left to the writer: no thread could hold its listing open
  bool leftOpen = false;     ///< its listing, read ahead in part, holds its folder open

  // Its place in the walk's list of folders not yet taken.
  Node* prev = nullptr;
  Node* next = nullptr;
  /// Where the subfolders its listing gives from here on go: before this node of the list, the
  /// first after the folders below it; null, at the list's end.
  Node* after = nullptr;
  std::uint32_t passed = 0;  ///< where the threads passed it on their way to a folder waiting

  std::uint32_t refs = 0;
  std::uint32_t users = 0;     ///< of `folder`: a listing, or the opening of a subfolder
  std::uint32_t unopened = 0;  ///< subfolders still to open from `folder`
  std::unique_ptr<platform::Folder> folder;  ///< while open
  platform::FolderId id;
  bool known = false;           ///< `id` is set: a folder reopened must be the same
  platform::SystemError error;  ///< why it could not be entered or listed
  std::unique_ptr<Read> read;   ///< ahead of the writer
  std::size_t bytes = 0;        ///< held for it against the window's bytes, until taken
};

}  // namespace ahead

class ListingAhead;

/// The listing of one folder as the writer reads it: what was read ahead, then the rest from the
/// system. A subfolder found in the rest is handed to the threads at once.
class Listing final : public platform::DirectorySearch {
 public:
  /// A working directory's search, outside a tree.
  explicit Listing(std::unique_ptr<platform::DirectorySearch> search) : m_live(std::move(search)) {}
  /// A folder of a tree, taken by the writer.
  Listing(ListingAhead& ahead, ahead::Node& node);
  ~Listing() override;
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  bool Next(std::string& name, platform::SystemError& error) override;
  bool NameIsExact() const override;
  bool Matches() const override;
  bool IsSubfolder() const override;
  std::string ShortName() const override;
  /// Whether the entry Next() gave is a subfolder that the walk goes into.
  bool Kept() const { return m_kept; }

 private:
  ListingAhead* m_ahead = nullptr;
  ahead::Node* m_node = nullptr;
  std::unique_ptr<ahead::Read> m_read;
  std::unique_ptr<platform::DirectorySearch> m_live;
  /// Subfolders the live listing found, not yet handed on: name, short name.
  std::vector<std::pair<std::string, std::string>> m_found;
  bool m_handedOn = false;
  std::size_t m_at = 0;
  const ahead::Entry* m_entry = nullptr;  ///< the entry given, where it was read ahead
  bool m_kept = false;
  bool m_ended = false;
};

/// The threads that list a tree's folders ahead of the writer. The folders known and not yet
/// taken are one list in the walk's order, a folder's subfolders right after it, so that the
/// folders below one are one range of it; the threads list the first folders of that list
/// (kWindow of them, within kWindowBytes), so the writer's next folder is always among those being
/// listed. Each folder is opened from its parent by name, as the walk would, and held open only
/// while a listing or a subfolder still to open needs it: within a budget of descriptors that
/// leaves room for the rest of the process; a folder closed to keep to it is opened again from
/// the nearest one open, and must be the same. Threads start with the first subfolder found, so a
/// tree of one folder starts none; the destructor stops and joins them.
class ListingAhead {
 public:
  static constexpr std::size_t kWindow = 256;
  static constexpr std::size_t kWindowBytes = std::size_t{4} * 1024 * 1024;

  /// `threads`: how many list at once beside the writer; 0 lists each folder as the writer
  /// reaches it. `budget`: how many folders may be open at once.
  ListingAhead(unsigned threads, std::size_t budget);
  ~ListingAhead();
  ListingAhead(const ListingAhead&) = delete;
  ListingAhead& operator=(const ListingAhead&) = delete;

  /// The top folder, opened by the walk and its listing started, taken by the writer.
  ahead::Node* Top(std::unique_ptr<platform::Folder> folder,
                   std::unique_ptr<platform::DirectorySearch> search);
  /// The next folder in the walk's order, taken by the writer: listed ahead, waited for where a
  /// thread lists it, or opened here where none has begun it; its outcome tells which. Null at the
  /// walk's end.
  ahead::Node* Next();
  /// The writer is done with `node`, which it took: where it was not walked (met twice), what was
  /// found below it is dropped with it.
  void Release(ahead::Node* node, bool drop);
  /// The folder of `node`, taken by the writer, listed again from its start.
  std::unique_ptr<platform::DirectorySearch> ListAgain(ahead::Node& node,
                                                       platform::SystemError& error);

  /// How many folders may be open at once for a walk: what the process may open, less what it
  /// holds and what the rest of a generation needs.
  static std::size_t Budget();

 private:
  friend class Listing;
  using Node = ahead::Node;
  enum class Opened { kOpened, kFailed, kNoRoom };

  /// Holds the mutex for its lifetime, and closes what was closed meanwhile once it lets go.
  class Held {
   public:
    explicit Held(ListingAhead& ahead) : m_ahead(ahead) { m_ahead.m_mutex.Lock(); }
    ~Held() { m_ahead.Unlock(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    ListingAhead& m_ahead;
  };

  // What to let go of once the mutex is let go of: a node's listing may hold the system's handle.
  struct Later {
    std::vector<Node*> free;
  };

  void Found(Node& parent, std::vector<std::pair<std::string, std::string>>& found, bool letGo);
  Node* NewChild(Node& parent, const std::string& name, std::string shortName);
  Node* NewMarker(const Node& owner, Node* before);
  void Insert(Node* node, Node* before);
  bool Behind(const Node& node) const { return node.passed == m_epoch; }
  void WaitsAgain(Node& node);
  void Unlink(Node* node);
  void Unref(Node* node, Later& later);
  void LetGoReleased(Later& later);
  void LeftParent(Node& parent);
  void Close(Node& node);
  void Unlock();
  void CloseNow();
  void Use(Node& node);
  void Unuse(Node& node);
  void DropRead(Node& node);
  bool Slot(bool writer);
  Opened Open(Node& node, bool writer, platform::SystemError& error, ahead::Read* read);
  Opened OpenFrom(Node& child, Node& parent, bool writer, platform::SystemError& error,
                  ahead::Read* read);
  void Read(Node& node, platform::Folder& folder, ahead::Read& read);
  void Settle(Node& node, Node::Stage stage);
  void Take(Node& node);
  Node* Pick();
  bool List(Node& node);
  void ReadAhead(Node& node, ahead::Read& read);
  bool Grow(Node& node);
  void Finish(Node& node, std::unique_ptr<ahead::Read> read);
  void StartThreads(unsigned count);
  static void Run(void* self);
  void Work();

  unsigned m_threadsWanted;
  std::size_t m_budget;
  platform::Mutex m_mutex;
  platform::Condition m_work;   ///< threads wait here for a folder to list
  platform::Condition m_ready;  ///< the writer waits here for the folder it takes
  Node* m_front = nullptr;
  Node* m_back = nullptr;
  /// Every folder of the list before m_hint is being listed or listed: where a thread looks first;
  /// null: from the front. Those a thread passed on its way there are marked with m_epoch, which
  /// changes where that no longer holds.
  Node* m_hint = nullptr;
  std::uint32_t m_epoch = 1;
  /// Folders of the list being listed or listed: the window. The first folder waiting comes
  /// after these, so the writer's next is among them or next to be taken.
  std::size_t m_ahead = 0;
  bool m_heldBack = false;                 ///< a thread waits for the window, not for work
  std::atomic<std::size_t> m_open{0};      ///< folders open, those being closed among them
  std::atomic<std::size_t> m_inFlight{0};  ///< of those, being closed by a thread
  std::vector<std::unique_ptr<platform::Folder>> m_closing;  ///< closed once the mutex is let go
  std::size_t m_bytes = 0;
  std::size_t m_searchesLeft = 0;  ///< listings read ahead in part, each holding its folder open
  /// Open folders no one uses, by depth: the shallowest is closed first, as the one needed last.
  std::set<std::pair<std::uint32_t, Node*>> m_idle;
  Node* m_awaited = nullptr;
  std::size_t m_sleeping = 0;       ///< threads waiting for work
  std::atomic<bool> m_stop{false};  ///< read without the mutex only to stop early
  bool m_slow = false;              ///< listings take a share's time: every thread is started
  std::uint16_t m_recentSlow = 0;   ///< the last listings, a bit each: 1 where slow
  bool m_startFailed = false;
  std::vector<std::unique_ptr<platform::Thread>> m_threads;
  std::vector<Node*> m_released;  ///< the writer's own, let go of at its next taking
};

}  // namespace programfile
