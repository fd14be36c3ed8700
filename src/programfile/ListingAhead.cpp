// The folders of a tree listed ahead of the writer: a few threads, each taking the first folder
// still waiting in the walk's list, and the writer taking them from its front.
#include "programfile/ListingAhead.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <utility>

namespace programfile {
namespace {

enum : std::uint8_t { kMatches = 1, kSubfolder = 2, kExact = 4, kKept = 8 };

// The most of one folder read ahead: the rest of a large folder the writer reads itself, so that
// however large a folder is, what waits for the writer is not.
constexpr std::size_t kReadAheadEntries = 32768;
constexpr std::size_t kReadAheadBytes = std::size_t{256} * 1024;
// Held for a listing before it is read, and again each time it holds as much.
constexpr std::size_t kByteStep = std::size_t{64} * 1024;
// What a subfolder found holds while it waits, and what an open listing holds besides its
// entries: the buffer it reads the system's entries into.
constexpr std::size_t kNodeBytes = sizeof(ahead::Node) + 64;
constexpr std::size_t kSearchBytes = std::size_t{32} * 1024;
// Folders the writer may open at once, which no thread may take: a folder's parent and the
// folder; and what a thread holds open at most while it opens one.
constexpr std::size_t kWriterSlots = 3;
constexpr std::size_t kThreadSlots = 2;
// Descriptors a generation needs besides the walk's: the new file, its folder, a spare.
constexpr std::size_t kReserve = 6;
// Threads started at first, as many as there are processors for: from memory, more would only
// wait for each other. The rest start once half the last 16 listings took a disk's or a share's
// time, not a moment's delay of a busy machine.
constexpr unsigned kThreadsFirst = 3;
constexpr std::chrono::microseconds kSlowListing{250};
// Subfolders the writer's own listing finds are handed on so many at a time, the first at once.
constexpr std::size_t kHandOnAt = 8;

// The subfolders found before `marker`'s folder is listed to its end go before it: the folders
// below one are one range of the list, even where more come after its first ones.
bool IsMarker(const ahead::Node& node) { return node.name.empty(); }

}  // namespace

Listing::Listing(ListingAhead& ahead, ahead::Node& node)
    : m_ahead(&ahead), m_node(&node), m_read(std::move(node.read)) {
  if (m_read) m_live = std::move(m_read->search);
}

Listing::~Listing() {
  if (!m_ahead || m_ended) return;
  const bool held = m_live != nullptr;
  m_live.reset();
  m_ahead->Found(*m_node, m_found, held);
}

bool Listing::Next(std::string& name, platform::SystemError& error) {
  if (m_read && m_at < m_read->entries.size()) {
    m_entry = &m_read->entries[m_at++];
    name.assign(m_read->names, m_entry->at, m_entry->size);
    m_kept = (m_entry->flags & kKept) != 0;
    return true;
  }
  m_entry = nullptr;
  m_kept = false;
  if (!m_live) {
    // Read ahead to its end: a failure there is told once, where the system told it.
    if (m_read && !m_ended) error = m_read->error;
    m_ended = true;
    return false;
  }
  if (!m_live->Next(name, error)) {
    m_live.reset();
    m_ended = true;
    if (m_ahead) m_ahead->Found(*m_node, m_found, true);
    return false;
  }
  if (m_ahead && IsWalked(*m_live, name)) {
    m_kept = true;
    m_found.emplace_back(name, m_live->ShortName());
    if (m_found.size() == kHandOnAt || !m_handedOn) {
      m_handedOn = true;
      m_ahead->Found(*m_node, m_found, false);
    }
  }
  return true;
}

bool Listing::NameIsExact() const {
  return m_entry ? (m_entry->flags & kExact) != 0 : m_live->NameIsExact();
}
bool Listing::Matches() const {
  return m_entry ? (m_entry->flags & kMatches) != 0 : m_live->Matches();
}
bool Listing::IsSubfolder() const {
  return m_entry ? (m_entry->flags & kSubfolder) != 0 : m_live->IsSubfolder();
}
std::string Listing::ShortName() const {
  if (!m_entry) return m_live->ShortName();
  return m_read->names.substr(m_entry->at + m_entry->size, m_entry->shortSize);
}

std::size_t ListingAhead::Budget() {
  const std::size_t free = platform::FoldersHeldOpenAtMost();
  return std::max<std::size_t>(free > kReserve ? free - kReserve : 0, kWriterSlots);
}

ListingAhead::ListingAhead(unsigned threads, std::size_t budget)
    : m_threadsWanted(threads), m_budget(std::max(budget, kWriterSlots)) {
  // Each thread needs room of its own, beside the top folder and the writer's.
  const std::size_t room = m_budget - kWriterSlots;
  m_threadsWanted = static_cast<unsigned>(
      std::min<std::size_t>(m_threadsWanted, room > 1 ? (room - 1) / kThreadSlots : 0));
}

ListingAhead::~ListingAhead() {
  {
    Held held(*this);
    m_stop = true;
    m_work.WakeAll();
  }
  for (auto& thread : m_threads) thread->Join();
  Later later;
  Held held(*this);
  LetGoReleased(later);
  while (m_front) {
    Node* node = m_front;
    Unlink(node);
    Unref(node, later);
  }
  for (Node* node : later.free) delete node;
}

ahead::Node* ListingAhead::Top(std::unique_ptr<platform::Folder> folder,
                               std::unique_ptr<platform::DirectorySearch> search) {
  auto* top = new Node;
  top->name = ".";
  top->stage = Node::Stage::kTaken;
  top->refs = 1;
  top->users = 1;  // its listing
  top->id = folder->Id();
  top->known = true;
  top->folder = std::move(folder);
  top->read = std::make_unique<ahead::Read>();
  top->read->search = std::move(search);
  m_open = 1;
  Held held(*this);
  top->after = NewMarker(*top, nullptr);
  return top;
}

// With the mutex held.
ahead::Node* ListingAhead::NewChild(Node& parent, const std::string& name, std::string shortName) {
  auto* child = new Node;
  child->name = name;
  child->shortName = std::move(shortName);
  child->parent = &parent;
  child->depth = parent.depth + 1;
  child->refs = 1;  // the list's
  ++parent.refs;
  ++parent.unopened;
  return child;
}

// With the mutex held: a marker for the end of what `owner`'s listing found, before `before`.
ahead::Node* ListingAhead::NewMarker(const Node& owner, Node* before) {
  auto* marker = new Node;
  marker->depth = owner.depth + 1;
  marker->stage = Node::Stage::kTaken;  // no thread lists it
  marker->refs = 1;
  Insert(marker, before);
  return marker;
}

// With the mutex held: `node` into the list before `before`, or at its end.
void ListingAhead::Insert(Node* node, Node* before) {
  node->next = before;
  node->prev = before ? before->prev : m_back;
  (node->prev ? node->prev->next : m_front) = node;
  (before ? before->prev : m_back) = node;
  const bool waiting = node->stage == Node::Stage::kWaiting;
  if (node->prev && !Behind(*node->prev)) return;  // after where the threads look
  if (!waiting) {
    node->passed = m_epoch;
  } else {
    WaitsAgain(*node);
  }
}

// With the mutex held: `node`, waiting, comes before where the threads look: they look there
// first. The folders between, passed, are so no more; where they are many, the threads look
// from the front again.
void ListingAhead::WaitsAgain(Node& node) {
  node.passed = 0;
  if (!m_hint) return;
  Node* at = node.next;
  for (int step = 0; at && at != m_hint && step < 64; ++step, at = at->next) at->passed = 0;
  if (at == m_hint) {
    m_hint = &node;
  } else {
    ++m_epoch;
    m_hint = nullptr;
  }
}

// With the mutex held.
void ListingAhead::Unlink(Node* node) {
  if (node == m_hint) m_hint = node->next;
  (node->prev ? node->prev->next : m_front) = node->next;
  (node->next ? node->next->prev : m_back) = node->prev;
  node->prev = node->next = nullptr;
}

// With the mutex held: the folders the writer let go of since it last took the mutex.
void ListingAhead::LetGoReleased(Later& later) {
  for (Node* node : m_released) {
    if (node->read) DropRead(*node);
    Unref(node, later);
  }
  m_released.clear();
}

// With the mutex held: one holder less of `node`, and of its parent where it was the last.
void ListingAhead::Unref(Node* node, Later& later) {
  while (node && --node->refs == 0) {
    Node* parent = node->parent;
    if (parent && !node->known) LeftParent(*parent);
    if (node->read) DropRead(*node);
    Close(*node);
    later.free.push_back(node);
    node = parent;
  }
}

// With the mutex held: `child` will not be opened from its parent again but to reopen it.
void ListingAhead::LeftParent(Node& parent) {
  --parent.unopened;
  if (parent.users == 0 && parent.unopened == 0 && parent.depth > 0) Close(parent);
}

// With the mutex held.
// With the mutex held: closed once the mutex is let go of, which the system's call then does not
// hold up; counted open until then.
void ListingAhead::Close(Node& node) {
  if (!node.folder) return;
  m_idle.erase({node.depth, &node});
  m_closing.push_back(std::move(node.folder));
}

// Lets go of the mutex, and then closes the folders closed while it was held.
void ListingAhead::Unlock() {
  if (m_closing.empty()) {
    m_mutex.Unlock();
    return;
  }
  std::vector<std::unique_ptr<platform::Folder>> closing;
  closing.swap(m_closing);
  m_inFlight += closing.size();
  m_mutex.Unlock();
  const std::size_t closed = closing.size();
  closing.clear();
  m_open -= closed;
  m_inFlight -= closed;
}

// With the mutex held, before it is let go of to wait: the folders closed meanwhile closed now,
// as no one else will.
void ListingAhead::CloseNow() {
  const std::size_t closed = m_closing.size();
  m_closing.clear();
  m_open -= closed;
}

// With the mutex held.
void ListingAhead::Use(Node& node) {
  if (node.users++ == 0) m_idle.erase({node.depth, &node});
}

// With the mutex held: once no one uses a folder, it is closed where no subfolder is left to open
// from it, and otherwise kept to be closed when its descriptor is wanted.
void ListingAhead::Unuse(Node& node) {
  if (--node.users != 0 || !node.folder) return;
  if (node.unopened == 0 && node.depth > 0) {
    Close(node);
  } else if (node.depth > 0) {
    m_idle.emplace(node.depth, &node);
  }
}

// With the mutex held: what `node` read ahead, let go of.
void ListingAhead::DropRead(Node& node) {
  if (node.read->search) {
    node.read->search.reset();
    if (node.leftOpen) --m_searchesLeft;
    node.leftOpen = false;
    Unuse(node);
  }
  node.read.reset();
  m_bytes -= node.bytes;
  node.bytes = 0;
}

// With the mutex held: room for one more folder open, where need be by closing the open folder
// needed last.
bool ListingAhead::Slot(bool writer) {
  const std::size_t limit = writer ? m_budget : m_budget - kWriterSlots;
  while (m_open >= limit) {
    if (!m_closing.empty()) {
      CloseNow();
    } else if (!m_idle.empty()) {
      Close(*m_idle.begin()->second);
    } else if (writer && m_inFlight > 0) {
      // Another thread is closing folders: the writer's room is only late.
      m_mutex.Unlock();
      m_mutex.Lock();
    } else {
      return false;
    }
  }
  ++m_open;
  return true;
}

// With the mutex held, which it lets go of while the system opens folders: `node`'s folder open
// and used, opened where need be from the nearest folder above it that is open. With `read`, a
// folder opened here is read ahead in the same stretch without the mutex (`read->listed`).
ListingAhead::Opened ListingAhead::Open(Node& node, bool writer, platform::SystemError& error,
                                        ahead::Read* read) {
  std::vector<Node*> down;
  Node* at = &node;
  for (; !at->folder; at = at->parent) down.push_back(at);
  Use(*at);
  for (auto below = down.rbegin(); below != down.rend(); ++below) {
    const Opened opened = OpenFrom(**below, *at, writer, error, *below == &node ? read : nullptr);
    Unuse(*at);
    if (opened != Opened::kOpened) return opened;
    at = *below;
    if (m_stop && at != &node) {
      Unuse(*at);
      return Opened::kNoRoom;
    }
  }
  return Opened::kOpened;
}

// With the mutex held: `child` opened from `parent`, which is open and used.
ListingAhead::Opened ListingAhead::OpenFrom(Node& child, Node& parent, bool writer,
                                            platform::SystemError& error, ahead::Read* read) {
  if (child.folder) {  // by another thread meanwhile
    Use(child);
    return Opened::kOpened;
  }
  if (!Slot(writer)) {
    if (!writer) return Opened::kNoRoom;
    error = platform::OutOfDescriptorsError();
    return Opened::kFailed;
  }
  platform::Folder& from = *parent.folder;
  const bool known = child.known;
  const platform::FolderId id = child.id;
  Unlock();
  platform::SystemError why;
  std::unique_ptr<platform::Folder> folder = from.OpenSubfolder(child.name, why);
  if (folder && known && !(folder->Id() == id)) {
    // Put in its place since it was walked: not the folder whose subfolders are to be opened.
    folder.reset();
    why = platform::FolderGoneError();
  }
  if (folder && read) Read(child, *folder, *read);
  m_mutex.Lock();
  if (!folder || child.folder) {
    --m_open;
    if (!folder) {
      error = why;
      return Opened::kFailed;
    }
    if (read) *read = ahead::Read();  // of a folder not kept
    folder.reset();
    Use(child);
    return Opened::kOpened;
  }
  child.folder = std::move(folder);
  Use(child);
  if (!child.known) {
    child.id = child.folder->Id();
    child.known = true;
    LeftParent(parent);
  }
  return Opened::kOpened;
}

// With the mutex held: the end of `node`'s waiting, for the writer where it waits for it.
void ListingAhead::Settle(Node& node, Node::Stage stage) {
  node.stage = stage;
  if (stage == Node::Stage::kWaiting) {
    if (Behind(node)) WaitsAgain(node);
    --m_ahead;
  }
  if (m_awaited == &node) m_ready.WakeOne();
}

ahead::Node* ListingAhead::Next() {
  Later later;
  Node* node = nullptr;
  std::size_t wake = 0;
  {
    Held held(*this);
    // Only the writer takes from the front, and a thread puts what it finds after its own folder:
    // the folder waited for stays in front.
    LetGoReleased(later);
    while ((node = m_front) && IsMarker(*node)) {
      Unlink(node);
      Unref(node, later);
    }
    if (node) Take(*node);
    // Threads held back by the window are woken once a good part of it is free again, not for
    // each folder taken.
    if (m_heldBack && m_ahead <= kWindow * 3 / 4 && m_bytes <= kWindowBytes * 3 / 4) {
      m_heldBack = false;
      wake = m_sleeping;
    }
  }
  for (std::size_t i = 0; i < wake; ++i) m_work.WakeOne();
  for (Node* done : later.free) delete done;
  return node;
}

// With the mutex held: `node`, the list's front, the writer's.
void ListingAhead::Take(Node& node) {
  using Stage = Node::Stage;
  if (node.stage == Stage::kListing) {
    m_awaited = &node;
    CloseNow();
    while (node.stage == Stage::kListing) m_ready.Wait(m_mutex);
    m_awaited = nullptr;
  }
  const bool listed = node.stage == Stage::kListed;
  Unlink(&node);
  node.stage = Stage::kTaken;
  if (listed) {
    --m_ahead;
    m_bytes -= node.bytes;
    node.bytes = 0;
    return;
  }
  // No thread began it: the writer lists it itself.
  if (Open(node, true, node.error, nullptr) != Opened::kOpened) {
    node.outcome = Node::Outcome::kNotEntered;
    return;
  }
  platform::Folder& folder = *node.folder;
  Unlock();
  platform::SystemError error;
  std::unique_ptr<platform::DirectorySearch> search =
      folder.FindEntries(kSearchPattern, true, error);
  m_mutex.Lock();
  if (!search) {
    node.outcome = Node::Outcome::kNotListed;
    node.error = error;
    Unuse(node);
    return;
  }
  node.read = std::make_unique<ahead::Read>();
  node.read->search = std::move(search);
  node.after = NewMarker(node, m_front);
}

void ListingAhead::Release(Node* node, bool drop) {
  // A folder walked is let go of at the writer's next taking, which takes the mutex anyway.
  if (!drop) {
    m_released.push_back(node);
    return;
  }
  Later later;
  {
    Held held(*this);
    LetGoReleased(later);
    // The folders below one are the range of the list right after it, which the writer took.
    while (m_front && m_front->depth > node->depth) {
      Node* below = m_front;
      Unlink(below);
      if (below->stage == Node::Stage::kListing || below->stage == Node::Stage::kListed) --m_ahead;
      if (below->stage != Node::Stage::kListing && below->read) DropRead(*below);
      below->stage = Node::Stage::kDropped;
      Unref(below, later);
    }
    if (node->read) DropRead(*node);
    Unref(node, later);
  }
  for (Node* done : later.free) delete done;
}

void ListingAhead::Found(Node& parent, std::vector<std::pair<std::string, std::string>>& found,
                         bool letGo) {
  Later later;
  std::size_t wake = 0;
  {
    Held held(*this);
    for (auto& [name, shortName] : found) {
      Insert(NewChild(parent, name, std::move(shortName)), parent.after);
    }
    if (letGo) {
      if (parent.leftOpen) --m_searchesLeft;
      parent.leftOpen = false;
      Unuse(parent);
      if (parent.after) {
        Node* marker = parent.after;
        Unlink(marker);
        Unref(marker, later);
        parent.after = nullptr;
      }
    }
    if (!found.empty() && m_threads.empty() && m_threadsWanted > 0 && !m_startFailed) {
      StartThreads(
          std::min({m_threadsWanted, kThreadsFirst, std::max(platform::ProcessorCount(), 2u) - 1}));
    }
    wake = m_ahead < kWindow ? std::min(found.size(), m_sleeping) : 0;
  }
  found.clear();
  for (std::size_t i = 0; i < wake; ++i) m_work.WakeOne();
  for (Node* done : later.free) delete done;
}

std::unique_ptr<platform::DirectorySearch> ListingAhead::ListAgain(Node& node,
                                                                   platform::SystemError& error) {
  // Held open while it lists: a folder closed since its listing is opened again.
  class Again final : public platform::DirectorySearch {
   public:
    Again(ListingAhead& ahead, Node& node, std::unique_ptr<platform::DirectorySearch> search)
        : m_ahead(ahead), m_node(node), m_search(std::move(search)) {}
    ~Again() override {
      m_search.reset();
      Held held(m_ahead);
      m_ahead.Unuse(m_node);
    }
    Again(const Again&) = delete;
    Again& operator=(const Again&) = delete;
    bool Next(std::string& name, platform::SystemError& error) override {
      return m_search->Next(name, error);
    }
    bool NameIsExact() const override { return m_search->NameIsExact(); }
    bool Matches() const override { return m_search->Matches(); }
    bool IsSubfolder() const override { return m_search->IsSubfolder(); }
    std::string ShortName() const override { return m_search->ShortName(); }

   private:
    ListingAhead& m_ahead;
    Node& m_node;
    std::unique_ptr<platform::DirectorySearch> m_search;
  };

  Held held(*this);
  if (Open(node, true, error, nullptr) != Opened::kOpened) return nullptr;
  platform::Folder& folder = *node.folder;
  Unlock();
  std::unique_ptr<platform::DirectorySearch> search =
      folder.FindEntries(kSearchPattern, false, error);
  m_mutex.Lock();
  if (!search) {
    Unuse(node);
    return nullptr;
  }
  return std::make_unique<Again>(*this, node, std::move(search));
}

// With the mutex held: the first folder of the window that no one lists, taken to list.
ahead::Node* ListingAhead::Pick() {
  if (m_ahead >= kWindow || m_bytes + kByteStep > kWindowBytes) {
    m_heldBack = true;
    return nullptr;
  }
  Node* node = m_hint ? m_hint : m_front;
  Node* last = nullptr;
  for (; node && (node->stage != Node::Stage::kWaiting || node->writerLists); node = node->next) {
    node->passed = m_epoch;
    last = node;
  }
  if (!node) {
    if (last) m_hint = last;
    return nullptr;
  }
  m_hint = node;
  node->stage = Node::Stage::kListing;
  ++node->refs;
  ++m_ahead;
  node->bytes = kByteStep;
  m_bytes += kByteStep;
  return node;
}

// With the mutex held. None once stopping: the destructor joins those there are.
void ListingAhead::StartThreads(unsigned count) {
  while (m_threads.size() < count && !m_stop) {
    auto thread = std::make_unique<platform::Thread>();
    // Where the system starts fewer, the writer lists what they do not.
    if (!thread->Start(&ListingAhead::Run, this)) {
      m_startFailed = true;
      return;
    }
    m_threads.push_back(std::move(thread));
  }
}

void ListingAhead::Run(void* self) { static_cast<ListingAhead*>(self)->Work(); }

void ListingAhead::Work() {
  Later later;
  Held held(*this);
  while (!m_stop) {
    Node* node = Pick();
    if (!node) {
      CloseNow();
      ++m_sleeping;
      m_work.Wait(m_mutex);
      --m_sleeping;
      continue;
    }
    const bool more = m_sleeping > 0 && m_ahead < kWindow && node->next &&
                      node->next->stage == Node::Stage::kWaiting;
    if (more) m_work.WakeOne();
    const auto start = std::chrono::steady_clock::now();
    const bool room = List(*node);
    const bool slow = std::chrono::steady_clock::now() - start >= kSlowListing;
    m_recentSlow = static_cast<std::uint16_t>(m_recentSlow << 1 | (slow ? 1 : 0));
    if (!m_slow && std::bitset<16>(m_recentSlow).count() >= 8) {
      m_slow = true;
      if (!m_startFailed) StartThreads(m_threadsWanted);
    }
    Unref(node, later);
    if (!later.free.empty()) {
      Unlock();
      for (Node* done : later.free) delete done;
      later.free.clear();
      m_mutex.Lock();
    }
    if (!room && !m_stop) {
      // Woken once the writer has moved on and may have closed what it held.
      CloseNow();
      ++m_sleeping;
      m_work.Wait(m_mutex);
      --m_sleeping;
    }
  }
}

// With the mutex held, which it lets go of while the system opens and lists: `node`, taken by a
// thread, opened and read ahead. False where no folder could be opened within the budget.
bool ListingAhead::List(Node& node) {
  using Stage = Node::Stage;
  auto read = std::make_unique<ahead::Read>();
  const Opened opened = Open(node, false, node.error, read.get());
  // Stopping, it is not listed: a cancel waits for no more than the call under way.
  if (opened == Opened::kNoRoom || node.stage == Stage::kDropped || m_stop) {
    m_bytes -= node.bytes;
    node.bytes = 0;
    read.reset();
    if (opened == Opened::kOpened) Unuse(node);
    if (node.stage != Stage::kDropped) Settle(node, Stage::kWaiting);
    return opened != Opened::kNoRoom;
  }
  if (opened == Opened::kFailed) {
    node.outcome = Node::Outcome::kNotEntered;
    Settle(node, Stage::kListed);
    return true;
  }
  if (!read->listed) {
    // Open already, as a folder read ahead in part and left to the writer may be.
    platform::Folder& folder = *node.folder;
    Unlock();
    Read(node, folder, *read);
    m_mutex.Lock();
  }
  if (read->listingError.code != 0) {
    node.outcome = Node::Outcome::kNotListed;
    node.error = read->listingError;
    m_bytes -= node.bytes;
    node.bytes = 0;
    read.reset();
    Unuse(node);
    if (node.stage != Stage::kDropped) Settle(node, Stage::kListed);
    return true;
  }
  Finish(node, std::move(read));
  return true;
}

// Without the mutex: `node`'s listing started from `folder`, and its first entries read.
void ListingAhead::Read(Node& node, platform::Folder& folder, ahead::Read& read) {
  read.listed = true;
  if (m_stop.load(std::memory_order_relaxed)) return;
  read.search = folder.FindEntries(kSearchPattern, true, read.listingError);
  if (read.search) ReadAhead(node, read);
}

// Without the mutex: the first entries of `node`'s listing, within what the window lets it hold.
void ListingAhead::ReadAhead(Node& node, ahead::Read& read) {
  std::size_t kept = 0;
  std::string name;
  while (read.entries.size() < kReadAheadEntries) {
    const std::size_t holds = read.names.size() + read.entries.size() * sizeof(ahead::Entry) +
                              kept * kNodeBytes + kSearchBytes;
    if (holds >= node.bytes && !Grow(node)) return;
    if (!read.search->Next(name, read.error)) {
      read.search.reset();
      return;
    }
    const platform::DirectorySearch& entry = *read.search;
    ahead::Entry got{static_cast<std::uint32_t>(read.names.size()),
                     static_cast<std::uint32_t>(name.size()), 0, 0};
    if (entry.Matches()) got.flags |= kMatches;
    if (entry.IsSubfolder()) got.flags |= kSubfolder;
    if (entry.NameIsExact()) got.flags |= kExact;
    if (IsWalked(entry, name)) {
      got.flags |= kKept;
      ++kept;
    }
    read.names += name;
    const std::string shortName = entry.ShortName();
    got.shortSize = static_cast<std::uint32_t>(shortName.size());
    read.names += shortName;
    read.entries.push_back(got);
  }
}

// Without the mutex: more bytes for `node`'s listing, where the window and the folder's share of
// it have them.
bool ListingAhead::Grow(Node& node) {
  Held held(*this);
  if (m_stop || node.stage == Node::Stage::kDropped || node.bytes + kByteStep > kReadAheadBytes ||
      m_bytes + kByteStep > kWindowBytes) {
    return false;
  }
  node.bytes += kByteStep;
  m_bytes += kByteStep;
  return true;
}

// With the mutex held: what a thread read of `node`, handed on in the walk's list.
void ListingAhead::Finish(Node& node, std::unique_ptr<ahead::Read> read) {
  using Stage = Node::Stage;
  const bool left = read->search != nullptr;
  const std::size_t threads = m_threads.size();
  const std::size_t room = m_budget - kWriterSlots - 1;
  if (node.stage == Stage::kDropped ||
      (left && (m_searchesLeft + 1) * 2 + threads * kThreadSlots > room)) {
    // Dropped meanwhile; or its listing cannot stay open without leaving the threads too few
    // folders: the writer lists it from its start.
    m_bytes -= node.bytes;
    node.bytes = 0;
    read->search.reset();
    Unuse(node);
    if (node.stage != Stage::kDropped) {
      node.writerLists = true;
      Settle(node, Stage::kWaiting);
    }
    return;
  }
  // What it holds, counted from now on against the window until the writer takes it.
  std::size_t kept = 0;
  for (const ahead::Entry& entry : read->entries) kept += (entry.flags & kKept) != 0;
  const std::size_t holds = read->names.size() + read->entries.size() * sizeof(ahead::Entry) +
                            kept * kNodeBytes + (left ? kSearchBytes : 0);
  m_bytes = m_bytes - node.bytes + holds;
  node.bytes = holds;
  Node* before = node.next;
  if (left) {
    ++m_searchesLeft;
    node.leftOpen = true;
    before = node.after = NewMarker(node, before);
  }
  for (const ahead::Entry& entry : read->entries) {
    if ((entry.flags & kKept) == 0) continue;
    Insert(NewChild(node, read->names.substr(entry.at, entry.size),
                    read->names.substr(entry.at + entry.size, entry.shortSize)),
           before);
  }
  if (!left) Unuse(node);  // an open listing keeps its folder in use until the writer ends it
  node.read = std::move(read);
  Settle(node, Stage::kListed);
  if (kept > 0 && m_sleeping > 0 && m_ahead < kWindow) m_work.WakeOne();
}

}  // namespace programfile
