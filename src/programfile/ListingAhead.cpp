// The folders of a tree listed ahead of the writer: a few threads, each taking the first folder
// still waiting in the walk's order, and the writer taking them in that order.
#include "programfile/ListingAhead.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <utility>

namespace programfile {
namespace {

enum : std::uint8_t { kMatches = 1, kSubfolder = 2, kExact = 4, kKept = 8 };

// The most of one folder read ahead: the rest of a large folder the writer reads itself, so
// that however large a folder is, what waits for the writer is not.
constexpr std::size_t kReadAheadEntries = 32768;
constexpr std::size_t kReadAheadBytes = std::size_t{1024} * 1024;
// A folder opened and listed in less than this comes from memory, not from a disk or a share.
constexpr std::chrono::microseconds kQuickListing{100};
// Threads started at first; the rest start at once when half the last 16 listings took longer
// than kSlowListing, or two of them longer than kLongListing: a disk's or a network's pace, not
// a moment's delay in memory, nor the threads' own start.
constexpr unsigned kThreadsFirst = 3;
constexpr std::chrono::microseconds kSlowListing{50};
constexpr std::chrono::milliseconds kLongListing{1};
// Such folders a thread takes so many at a time.
constexpr std::size_t kChunk = 8;
// What the writer is done with is handed to the threads so many at a time, where the writer does
// not take the lock anyway.
constexpr std::size_t kHandOverAt = 64;
// What a subfolder found holds while it waits: its node, its place and its names.
constexpr std::size_t kWaitingBytes = sizeof(ahead::Node) + 96;
// What a listing left open holds besides its entries: the system's buffer for it.
constexpr std::size_t kOpenListingBytes = std::size_t{32} * 1024;

std::shared_ptr<ahead::Node> Child(const ahead::Node& parent,
                                   const std::shared_ptr<platform::Folder>& folder,
                                   const std::string& name, std::string shortName,
                                   std::size_t index) {
  auto child = std::make_shared<ahead::Node>();
  child->name = name;
  child->shortName = std::move(shortName);
  child->key.reserve(parent.key.size() + 1);
  child->key = parent.key;
  child->key.push_back(static_cast<std::uint32_t>(index));
  child->parent = folder;
  return child;
}

}  // namespace

Listing::Listing(ListingAhead& ahead, std::shared_ptr<ahead::Node> node)
    : m_ahead(&ahead), m_node(std::move(node)), m_live(std::move(m_node->search)) {}

bool Listing::Next(std::string& name, platform::SystemError& error) {
  if (m_node && m_at < m_node->entries.size()) {
    m_entry = &m_node->entries[m_at++];
    name.assign(m_node->names, m_entry->at, m_entry->size);
    m_kept = (m_entry->flags & kKept) != 0;
    return true;
  }
  m_entry = nullptr;
  m_kept = false;
  if (!m_live) {
    // Read ahead to its end: a failure there is told once, where the system told it.
    if (m_node && !m_ended) error = m_node->listingError;
    m_ended = true;
    return false;
  }
  if (!m_live->Next(name, error)) {
    m_live.reset();
    m_ended = true;
    return false;
  }
  if (m_ahead != nullptr && IsWalked(*m_live, name)) {
    m_kept = true;
    m_ahead->Found(*m_node, name, m_live->ShortName());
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
  return m_node->names.substr(m_entry->at + m_entry->size, m_entry->shortSize);
}

// Each folder listed ahead is held open: a quarter of what the process may hold open at most.
ListingAhead::ListingAhead(unsigned threads)
    : m_threadsWanted(threads),
      m_window(std::clamp<std::size_t>(platform::FoldersHeldOpenAtMost() / 4, 8, kWindow)) {}

ListingAhead::~ListingAhead() {
  {
    platform::Locked locked(m_mutex);
    m_stop = true;
    m_work.WakeAll();
  }
  for (auto& thread : m_threads) thread->Join();
}

std::shared_ptr<ahead::Node> ListingAhead::Top(std::unique_ptr<platform::Folder> folder,
                                               std::unique_ptr<platform::DirectorySearch> search) {
  auto top = std::make_shared<ahead::Node>();
  top->stage = ahead::Node::Stage::kTaken;
  top->id = folder->Id();
  top->folder = std::move(folder);
  top->search = std::move(search);
  return top;
}

void ListingAhead::Found(ahead::Node& parent, const std::string& name, std::string shortName) {
  auto child = Child(parent, parent.folder, name, std::move(shortName), parent.children.size());
  parent.children.push_back(child);
  if (m_threadsWanted == 0) return;
  m_mutex.Lock();
  Push(std::move(child));
  const std::size_t wake = Wanted(1);
  m_mutex.Unlock();
  Wake(wake);
  if (!m_started) StartThreads();
}

// With the mutex held: how many idle threads to wake, after it is let go of, for `added` more
// folders waiting.
std::size_t ListingAhead::Wanted(std::size_t added) {
  if (m_ahead >= m_window || m_bytes >= kWindowBytes) {
    // Woken as the writer frees the window.
    if (added > 0 && m_idle > 0) m_heldBack.store(true, std::memory_order_relaxed);
    return 0;
  }
  const std::size_t wake = std::min(added, m_idle - std::min(m_idle, m_woken));
  m_woken += wake;
  return wake;
}

// Without the mutex: a thread woken while it is held would only wait for it.
void ListingAhead::Wake(std::size_t threads) {
  for (std::size_t i = 0; i < threads; ++i) m_work.WakeOne();
}

// With the mutex held.
void ListingAhead::Push(std::shared_ptr<ahead::Node> node) {
  m_waiting.push_back(std::move(node));
  std::push_heap(m_waiting.begin(), m_waiting.end(), ahead::Later());
}

// With the mutex held: whether a folder waits. The heap keeps folders taken or dropped meanwhile
// until they come to its top.
bool ListingAhead::AnyWaiting() {
  PopStale(m_letGo);
  return !m_waiting.empty();
}

// With the mutex held: the folders on the heap's top that no longer wait, into `done`.
void ListingAhead::PopStale(std::vector<std::shared_ptr<void>>& done) {
  while (!m_waiting.empty() && m_waiting.front()->stage != ahead::Node::Stage::kWaiting) {
    std::pop_heap(m_waiting.begin(), m_waiting.end(), ahead::Later());
    done.push_back(std::move(m_waiting.back()));
    m_waiting.pop_back();
  }
}

// With the mutex held, after AnyWaiting.
std::shared_ptr<ahead::Node> ListingAhead::Pop() {
  std::pop_heap(m_waiting.begin(), m_waiting.end(), ahead::Later());
  std::shared_ptr<ahead::Node> node = std::move(m_waiting.back());
  m_waiting.pop_back();
  return node;
}

void ListingAhead::StartThreads() {
  m_started = true;
  m_threads.reserve(m_threadsWanted);
  platform::Locked locked(m_mutex);
  // Beside the writer, as many as there are processors for, up to a few: from memory, more would
  // only wait for each other.
  const unsigned first =
      std::min({m_threadsWanted, kThreadsFirst, std::max(platform::ProcessorCount(), 2u) - 1});
  while (m_threads.size() < first && StartThread()) {
  }
  m_threadsStarted = !m_threads.empty();
  if (!m_threadsStarted) {
    // The writer lists every folder itself, as the walk of one thread does.
    m_threadsWanted = 0;
    m_waiting.clear();
  }
}

// With the mutex held.
bool ListingAhead::StartThread() {
  auto thread = std::make_unique<platform::Thread>();
  // Where the system starts fewer, the writer lists what they do not.
  if (!thread->Start(&ListingAhead::Run, this)) {
    m_startFailed = true;
    return false;
  }
  m_threads.push_back(std::move(thread));
  return true;
}

void ListingAhead::Run(void* self) { static_cast<ListingAhead*>(self)->Work(); }

void ListingAhead::Work() {
  using Stage = ahead::Node::Stage;
  struct Job {
    std::shared_ptr<ahead::Node> node;
    std::vector<std::shared_ptr<ahead::Node>> children;
  };
  std::vector<Job> jobs;
  std::vector<std::shared_ptr<void>> letGo;
  std::size_t chunk = 1;
  std::chrono::steady_clock::duration took{};
  m_mutex.Lock();
  for (;;) {
    std::size_t wakeThreads = 0;
    bool wakeWriter = false;
    if (!jobs.empty()) {
      // A medium that keeps each listing waiting, as a share does, takes more at once; memory
      // does not, and there more threads would only wait for each other.
      m_recentSlow = static_cast<std::uint16_t>(m_recentSlow << 1 | (took >= kSlowListing));
      m_recentLong = static_cast<std::uint16_t>(m_recentLong << 1 | (took >= kLongListing));
      if ((std::bitset<16>(m_recentSlow).count() >= 8 ||
           std::bitset<16>(m_recentLong).count() >= 2) &&
          !m_stop && !m_startFailed) {
        while (m_threads.size() < m_threadsWanted && StartThread()) {
        }
      }
      std::size_t added = 0;
      for (Job& job : jobs) {
        ahead::Node& node = *job.node;
        if (node.stage == Stage::kDropped) {
          --m_ahead;
          letGo.push_back(std::move(job.node));  // closed outside the lock
          continue;
        }
        node.stage = Stage::kListed;
        m_bytes += node.bytes;
        for (const auto& child : job.children) Push(child);
        added += job.children.size();
        node.children = std::move(job.children);
        if (m_awaited == &node) wakeWriter = true;
        // Last: from here the writer may take it without the lock.
        node.listed.store(true, std::memory_order_release);
      }
      wakeThreads = Wanted(added);
      jobs.clear();
    }
    const bool room = m_ahead < m_window && m_bytes < kWindowBytes;
    const bool waiting = AnyWaiting();
    if (!m_stop && waiting && room) {
      while (jobs.size() < chunk && AnyWaiting() && m_ahead < m_window) {
        Job& job = jobs.emplace_back();
        job.node = Pop();
        job.node->stage = Stage::kListing;
        ++m_ahead;
      }
    }
    if (letGo.empty()) {
      letGo.swap(m_letGo);
    } else {
      for (auto& done : m_letGo) letGo.push_back(std::move(done));
      m_letGo.clear();
    }
    const bool stop = m_stop;
    if (jobs.empty() && !stop && !wakeWriter && wakeThreads == 0 && letGo.empty()) {
      // Held back by the window, it is woken once the writer has taken a good part of it, not
      // for each folder taken.
      if (waiting) m_heldBack.store(true, std::memory_order_relaxed);
      ++m_idle;
      m_work.Wait(m_mutex);
      --m_idle;
      if (m_woken > 0) --m_woken;
      continue;
    }
    m_mutex.Unlock();
    if (wakeWriter) m_taken.WakeOne();
    Wake(wakeThreads);
    letGo.clear();
    if (jobs.empty()) {
      if (stop) return;
      m_mutex.Lock();
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    for (Job& job : jobs) Open(*job.node, true, &job.children);
    // Folders that come as fast as a cache in memory gives them are taken several at a time, so
    // that the threads do not spend their time waiting for each other; a share's one at a time,
    // so that each is handed on as soon as it is listed.
    took = (std::chrono::steady_clock::now() - start) / jobs.size();
    chunk = took < kQuickListing ? kChunk : 1;
    m_mutex.Lock();
  }
}

void ListingAhead::Open(ahead::Node& node, bool readAhead,
                        std::vector<std::shared_ptr<ahead::Node>>* children) {
  using Outcome = ahead::Node::Outcome;
  std::unique_ptr<platform::Folder> folder = node.parent->OpenSubfolder(node.name, node.error);
  node.parent.reset();
  if (!folder) {
    node.outcome = Outcome::kNotEntered;
    return;
  }
  node.id = folder->Id();
  node.search = folder->FindEntries(kSearchPattern, true, node.error);
  if (!node.search) {
    node.outcome = Outcome::kNotListed;
    return;
  }
  node.folder = std::move(folder);
  if (!readAhead) return;
  std::string name;
  while (node.entries.size() < kReadAheadEntries && node.names.size() < kReadAheadBytes) {
    if (!node.search->Next(name, node.listingError)) {
      node.search.reset();
      break;
    }
    const platform::DirectorySearch& entry = *node.search;
    ahead::Entry read{static_cast<std::uint32_t>(node.names.size()),
                      static_cast<std::uint32_t>(name.size()), 0, 0};
    if (entry.Matches()) read.flags |= kMatches;
    if (entry.IsSubfolder()) read.flags |= kSubfolder;
    if (entry.NameIsExact()) read.flags |= kExact;
    node.names += name;
    std::string shortName = entry.ShortName();
    read.shortSize = static_cast<std::uint32_t>(shortName.size());
    node.names += shortName;
    if (IsWalked(entry, name)) {
      read.flags |= kKept;
      children->push_back(Child(node, node.folder, name, std::move(shortName), children->size()));
    }
    node.entries.push_back(read);
  }
  node.bytes = node.names.size() + node.entries.size() * sizeof(ahead::Entry) +
               children->size() * kWaitingBytes + (node.search ? kOpenListingBytes : 0);
}

void ListingAhead::LetGo(std::shared_ptr<void> done) {
  // Without threads, or before they started, there is no one else to close it.
  if (!m_threadsStarted) return;
  m_writerLetGo.push_back(std::move(done));
}

// With the mutex held: what the writer is done with, for a thread to let go of; into `done`,
// for the writer itself, where every thread waits and none would.
void ListingAhead::HandOver(std::vector<std::shared_ptr<void>>& done) {
  if (m_idle == m_threads.size()) {
    for (auto& item : m_letGo) done.push_back(std::move(item));
    m_letGo.clear();
    for (auto& item : m_writerLetGo) done.push_back(std::move(item));
    m_writerLetGo.clear();
    return;
  }
  if (m_writerLetGo.empty()) return;
  if (m_letGo.empty()) {
    m_letGo.swap(m_writerLetGo);
  } else {
    for (auto& item : m_writerLetGo) m_letGo.push_back(std::move(item));
    m_writerLetGo.clear();
  }
}

void ListingAhead::LetGo(ahead::Node& node) {
  node.search.reset();
  node.folder.reset();
  node.parent.reset();
  std::vector<ahead::Entry>().swap(node.entries);
  std::string().swap(node.names);
}

std::shared_ptr<ahead::Node> ListingAhead::Take(ahead::Node& parent, std::size_t index) {
  using Stage = ahead::Node::Stage;
  std::shared_ptr<ahead::Node> node = std::move(parent.children[index]);
  if (m_threadsWanted == 0) {
    node->stage = Stage::kTaken;
    Open(*node, false, nullptr);
    return node;
  }
  // Listed already, as most are: taken without the lock, which the threads then have to
  // themselves. No thread looks at a listed folder again.
  if (node->listed.load(std::memory_order_acquire)) {
    node->stage = Stage::kTaken;
    Wake(Taken(*node, nullptr));
    return node;
  }
  std::vector<std::shared_ptr<void>> done;  // let go of once the mutex is
  m_mutex.Lock();
  HandOver(done);
  if (node->stage == Stage::kWaiting) {
    // The first folder waiting, so on the heap's top, or next to others taken or dropped.
    node->stage = Stage::kTaken;
    PopStale(done);
    m_mutex.Unlock();
    Open(*node, false, nullptr);
    return node;
  }
  if (node->stage == Stage::kListing) {
    m_awaited = node.get();
    while (node->stage == Stage::kListing) m_taken.Wait(m_mutex);
    m_awaited = nullptr;
  }
  node->stage = Stage::kTaken;
  const std::size_t wake = Taken(*node, &done);
  m_mutex.Unlock();
  Wake(wake);
  return node;
}

// `node`, listed by a thread, is the writer's: the window has room again. The threads held back
// by it are woken once half of it is free, not for each folder taken: how many to wake, once
// the mutex is let go of.
std::size_t ListingAhead::Taken(const ahead::Node& node, std::vector<std::shared_ptr<void>>* done) {
  const std::size_t ahead = m_ahead.fetch_sub(1, std::memory_order_relaxed) - 1;
  const std::size_t bytes = m_bytes.fetch_sub(node.bytes, std::memory_order_relaxed) - node.bytes;
  const bool wake = m_heldBack.load(std::memory_order_relaxed) && ahead <= m_window / 2 &&
                    bytes <= kWindowBytes / 2;
  const bool locked = done != nullptr;
  if (!wake && (locked || m_writerLetGo.size() < kHandOverAt)) return 0;
  std::vector<std::shared_ptr<void>> mine;
  if (!locked) {
    m_mutex.Lock();
    done = &mine;
  }
  HandOver(*done);
  const std::size_t threads = WakeHeldBack();
  if (!locked) m_mutex.Unlock();
  return threads;
}

// With the mutex held: the threads held back by the window, once half of it is free.
std::size_t ListingAhead::WakeHeldBack() {
  if (!m_heldBack.load(std::memory_order_relaxed) || m_ahead > m_window / 2 ||
      m_bytes > kWindowBytes / 2) {
    return 0;
  }
  m_heldBack.store(false, std::memory_order_relaxed);
  return Wanted(m_waiting.size());
}

void ListingAhead::Drop(const std::shared_ptr<ahead::Node>& node) {
  using Stage = ahead::Node::Stage;
  std::vector<std::shared_ptr<ahead::Node>> below;
  std::size_t wake = 0;
  {
    platform::Locked locked(m_mutex);
    std::vector<ahead::Node*> left{node.get()};
    while (!left.empty()) {
      ahead::Node* at = left.back();
      left.pop_back();
      for (auto& child : at->children) {
        // One waiting is let go of where the heap's top reaches it, one being listed by its
        // thread; one listed is the window's no more, and what it found is dropped too.
        if (child->stage == Stage::kListed) {
          --m_ahead;
          m_bytes -= child->bytes;
          left.push_back(child.get());
        }
        child->stage = Stage::kDropped;
        below.push_back(std::move(child));
      }
      at->children.clear();
    }
    wake = WakeHeldBack();
  }
  Wake(wake);
  LetGo(*node);
  // `below` is let go of here, outside the lock: closing folders takes the system's time.
}

}  // namespace programfile
