// The folders of a walk by their names, for the messages that give a folder's full path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace programfile {

// The folders of a walk by their names and their parents', for the same-name warning to name
// any of them: a few bytes a folder, not a path each.
class FolderNames {
 public:
  explicit FolderNames(std::string top) : m_top(std::move(top)) { m_records.push_back({0, 0, 0}); }

  std::uint32_t Add(std::uint32_t parent, const std::string& name) {
    m_records.push_back({parent, static_cast<std::uint32_t>(m_names.size()),
                         static_cast<std::uint32_t>(name.size())});
    m_names += name;
    return static_cast<std::uint32_t>(m_records.size() - 1);
  }

  std::string FullPath(std::uint32_t folder) const {
    std::vector<std::uint32_t> chain;
    for (; folder != 0; folder = m_records[folder].parent) chain.push_back(folder);
    std::string path = m_top;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
      path = platform::JoinPath(
          path, std::string_view(m_names).substr(m_records[*at].offset, m_records[*at].length));
    }
    return path;
  }

 private:
  struct Record {
    std::uint32_t parent;
    std::uint32_t offset;
    std::uint32_t length;
  };
  std::string m_top;
  std::vector<Record> m_records;
  std::string m_names;
};

}  // namespace programfile
