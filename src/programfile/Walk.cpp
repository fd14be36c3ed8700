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
      m_ahead(threads) {
  m_levels[0].path = std::move(top);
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
  m_listing = std::make_unique<Listing>(m_ahead, m_levels[0].node);
  return true;
}

std::unique_ptr<platform::DirectorySearch> Walk::ListAgain(platform::SystemError& error) const {
  return m_recursive ? m_levels.back().node->folder->FindEntries(kSearchPattern, false, error)
                     : m_fileSystem.FindEntries(kSearchPattern, error);
}

bool Walk::NextFolder(Findings& findings) {
  // The first subfolder still to walk, of the deepest folder that has one. Its listing has
  // ended, so it has all it has.
  while (!m_levels.empty() && !m_listing) {
    Level& parent = m_levels.back();
    if (!parent.node || parent.next == parent.node->children.size()) {
      if (parent.node) m_ahead.LetGo(std::move(parent.node));
      m_levels.pop_back();
      continue;
    }
    Enter(parent, findings);
  }
  return m_listing != nullptr;
}

bool Walk::Enter(Level& parent, Findings& findings) {
  using Outcome = ahead::Node::Outcome;
  const std::size_t index = parent.next++;
  const ahead::Node& sub = *parent.node->children[index];
  FolderPath path = SubfolderPath(parent.path, sub.name, sub.shortName, m_longNames);
  std::shared_ptr<ahead::Node> node = m_ahead.Take(*parent.node, index);
  if (parent.next == parent.node->children.size()) {
    // Only the folders on the way down to the one listed, and those listed ahead, stay open.
    m_ahead.LetGo(std::move(parent.node->folder));
    std::vector<std::shared_ptr<ahead::Node>>().swap(parent.node->children);
    parent.next = 0;
  }
  if (node->outcome == Outcome::kNotEntered) {
    findings.unreadFolders.Add(UnreadFolder{path.relative, node->error});
    return false;
  }
  if (!m_walked.Add(node->id)) {
    findings.foldersMetTwice.Add(path.relative);
    m_ahead.Drop(node);
    return false;
  }
  if (node->outcome == Outcome::kNotListed) {
    findings.unreadFolders.Add(UnreadFolder{path.relative, node->error});
    return false;
  }
  Level child;
  child.path = std::move(path);
  child.path.record = m_names.Add(parent.path.record, node->name);
  m_listing = std::make_unique<Listing>(m_ahead, node);
  child.node = std::move(node);
  m_levels.push_back(std::move(child));  // `parent` goes stale here
  return true;
}

}  // namespace programfile
