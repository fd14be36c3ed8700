// The walk of a generation: its folders opened from their parents, in depth-first order.
#include "programfile/Walk.h"

#include <utility>

#include "programfile/NameSorting.h"

namespace programfile {

Walk::Walk(platform::FileSystem& fileSystem, bool recursive, bool longNames,
           const std::string& directory, FolderPath top)
    : m_fileSystem(fileSystem),
      m_recursive(recursive),
      m_longNames(longNames),
      m_levels(1),
      m_names(directory) {
  m_levels[0].path = std::move(top);
}

bool Walk::Start(platform::SystemError& error) {
  Level& top = m_levels[0];
  if (m_recursive) {
    top.folder = m_fileSystem.OpenCurrentDirectory(error);
    if (top.folder) m_search = top.folder->FindEntries(kSearchPattern, true, error);
  } else {
    m_search = m_fileSystem.FindEntries(kSearchPattern, error);
  }
  if (!m_search) return false;
  if (top.folder) m_walked.Add(top.folder->Id());
  return true;
}

std::unique_ptr<platform::DirectorySearch> Walk::ListAgain(platform::SystemError& error) const {
  return m_recursive ? m_levels.back().folder->FindEntries(kSearchPattern, false, error)
                     : m_fileSystem.FindEntries(kSearchPattern, error);
}

bool Walk::NextFolder(Findings& findings) {
  // The first subfolder still to walk, of the deepest folder that has one. A folder with none
  // left is let go of, and so only the folders on the way down to the one listed are held open,
  // however deep the tree.
  while (!m_levels.empty() && !m_search) {
    Level& parent = m_levels.back();
    if (parent.next == parent.subfolders.size()) {
      m_levels.pop_back();
      continue;
    }
    // Taken out of the list, which is let go of once its last one is opened.
    const Subfolder sub = std::move(parent.subfolders[parent.next++]);
    Enter(parent, sub, findings);
  }
  return m_search != nullptr;
}

bool Walk::Enter(Level& parent, const Subfolder& sub, Findings& findings) {
  FolderPath path = SubfolderPath(parent.path, sub.name, sub.shortName, m_longNames);
  platform::SystemError entering;
  std::unique_ptr<platform::Folder> folder = parent.folder->OpenSubfolder(sub.name, entering);
  if (parent.next == parent.subfolders.size()) {
    parent.folder.reset();
    parent.subfolders.clear();
    parent.subfolders.shrink_to_fit();
    parent.next = 0;
  }
  if (!folder) {
    findings.unreadFolders.Add(UnreadFolder{path.relative, entering});
    return false;
  }
  if (!m_walked.Add(folder->Id())) {
    findings.foldersMetTwice.Add(path.relative);
    return false;
  }
  m_search = folder->FindEntries(kSearchPattern, true, entering);
  if (!m_search) {
    findings.unreadFolders.Add(UnreadFolder{path.relative, entering});
    return false;
  }
  Level child;
  child.folder = std::move(folder);
  child.path = std::move(path);
  child.path.record = m_names.Add(parent.path.record, sub.name);
  m_levels.push_back(std::move(child));  // `parent` goes stale here
  return true;
}

}  // namespace programfile
