// The walk of a generation: its folders opened from their parents, in depth-first order.
#include "programfile/Walk.h"

#include <utility>

#include "programfile/NameSorting.h"

namespace programfile {

Walk::Walk(platform::FileSystem& fileSystem, bool recursive, bool longNames,
           const std::string& directory, FolderPath top, unsigned threads)
    : m_fileSystem(fileSystem),
      m_recursive(recursive),
      m_longNames(longNames),
      m_levels(1),
      m_names(directory),
      m_ahead(threads, recursive ? ListingAhead::Budget() : 0) {
  m_levels[0].path = std::move(top);
  m_levels[0].written = m_levels[0].path.written.size();
}

Walk::~Walk() {
  // The listing hands on what it found, and the writer lets go of its folders, before the threads
  // are stopped.
  m_listing.reset();
  for (Level& level : m_levels) {
    if (level.node) m_ahead.Release(level.node, false);
  }
}

bool Walk::Start(platform::SystemError& error) {
  if (!m_recursive) {
    std::unique_ptr<platform::DirectorySearch> search =
        m_fileSystem.FindEntries(kSearchPattern, error);
    if (!search) return false;
    m_listing = std::make_unique<Listing>(std::move(search));
    return true;
  }
  std::unique_ptr<platform::Folder> folder = m_fileSystem.OpenCurrentDirectory(error);
  if (!folder) return false;
  std::unique_ptr<platform::DirectorySearch> search =
      folder->FindEntries(kSearchPattern, true, error);
  if (!search) return false;
  m_walked.Add(folder->Id());
  m_levels[0].node = m_ahead.Top(std::move(folder), std::move(search));
  m_listing = std::make_unique<Listing>(m_ahead, *m_levels[0].node);
  return true;
}

std::unique_ptr<platform::DirectorySearch> Walk::ListAgain(platform::SystemError& error) const {
  return m_recursive ? m_ahead.ListAgain(*m_levels.back().node, error)
                     : m_fileSystem.FindEntries(kSearchPattern, error);
}

bool Walk::NextFolder(Findings& findings) {
  if (!m_recursive) return false;
  while (ahead::Node* node = m_ahead.Next()) {
    // Depth first: its parent is on the way down to the folder listed last.
    while (m_levels.back().node != node->parent) Pop();
    if (Enter(node, findings)) return true;
    if (m_failureStep != Step::kNone) return false;
  }
  return false;
}

bool Walk::Enter(ahead::Node* node, Findings& findings) {
  using Outcome = ahead::Node::Outcome;
  const Level& parent = m_levels.back();
  FolderPath path = SubfolderPath(parent.path, node->name, node->shortName, m_longNames);
  if (node->outcome != Outcome::kListed) {
    // Not the folder's fault: a folder left out for it would be one that is there.
    m_failureStep = StepFor(node->error);
    if (m_failureStep != Step::kNone) {
      m_failure = node->error;
      m_failedFolder = path.relative;
      m_ahead.Release(node, true);
      return false;
    }
  }
  if (node->outcome == Outcome::kNotEntered) {
    findings.unreadFolders.Add(UnreadFolder{path.relative, node->error});
    m_ahead.Release(node, true);
    return false;
  }
  if (!m_walked.Add(node->id)) {
    findings.foldersMetTwice.Add(path.relative);
    m_ahead.Release(node, true);
    return false;
  }
  if (node->outcome == Outcome::kNotListed) {
    findings.unreadFolders.Add(UnreadFolder{path.relative, node->error});
    m_ahead.Release(node, true);
    return false;
  }
  Level child;
  child.path = std::move(path);
  child.path.record = m_names.Add(parent.path.record, node->name);
  child.node = node;
  Push(std::move(child));  // `parent` goes stale here
  m_listing = std::make_unique<Listing>(m_ahead, *node);
  return true;
}

void Walk::Push(Level level) {
  FolderPath& above = m_levels.back().path;
  level.written = level.path.written.size();
  level.relative = level.path.relative.size();
  level.relativeWritten = level.path.relativeWritten.size();
  std::string().swap(above.written);
  std::string().swap(above.relative);
  std::string().swap(above.relativeWritten);
  m_levels.push_back(std::move(level));
}

void Walk::Pop() {
  Level left = std::move(m_levels.back());
  m_levels.pop_back();
  m_ahead.Release(left.node, false);
  // The paths of the folder above begin those of the one left.
  Level& above = m_levels.back();
  above.path.written = std::move(left.path.written);
  above.path.written.resize(above.written);
  above.path.relative = std::move(left.path.relative);
  above.path.relative.resize(above.relative);
  above.path.relativeWritten = std::move(left.path.relativeWritten);
  above.path.relativeWritten.resize(above.relativeWritten);
}

}  // namespace programfile
