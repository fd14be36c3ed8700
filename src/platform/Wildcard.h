#pragma once

// The wildcard matching of a directory search, on the names as the user sees them.

#include <string>
#include <string_view>

namespace platform {

/// Whether `name` matches `pattern`, where '*' stands for any run of bytes and '?' for any one
/// byte, ignoring the case of ASCII letters, as the Windows directory search does. Other bytes,
/// including those of multi-byte characters, must be equal.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

/// A pattern of MatchesWildcard taken apart once, for a whole listing: what follows its last '*'
/// can only match a name's end, and decides most names at once.
class Wildcard {
 public:
  explicit Wildcard(std::string_view pattern);
  bool Matches(std::string_view name) const;

 private:
  bool m_hasStar;
  std::string m_head;  ///< up to and with the last '*'; empty where there is none
  std::string m_tail;  ///< what follows it, or the whole pattern
  bool m_headMatchesAll;
};

}  // namespace platform
