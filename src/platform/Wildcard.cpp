// The wildcard matching of a directory search, on the names as the user sees them.

#include "platform/Wildcard.h"

namespace platform {
namespace {

unsigned char FoldAscii(char c) {
  auto byte = static_cast<unsigned char>(c);
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

bool SameByte(char patternByte, char nameByte) {
  return patternByte == '?' || FoldAscii(patternByte) == FoldAscii(nameByte);
}

// `pattern`, which holds no '*', against the whole of `name`.
bool MatchesFixed(std::string_view pattern, std::string_view name) {
  if (pattern.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!SameByte(pattern[i], name[i])) return false;
  }
  return true;
}

// Greedy match that backtracks only to the last '*' seen.
bool MatchesGreedy(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = std::string_view::npos;
  std::size_t resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && SameByte(pattern[p], name[n])) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  return Wildcard(pattern).Matches(name);
}

Wildcard::Wildcard(std::string_view pattern) {
  const std::size_t lastStar = pattern.rfind('*');
  m_hasStar = lastStar != std::string_view::npos;
  if (m_hasStar) m_head = pattern.substr(0, lastStar + 1);
  m_tail = pattern.substr(m_hasStar ? lastStar + 1 : 0);
  m_headMatchesAll = m_head.find_first_not_of('*') == std::string::npos;
}

bool Wildcard::Matches(std::string_view name) const {
  if (!m_hasStar) return MatchesFixed(m_tail, name);
  // The tail first: for "*.asc" it is the whole question; what is left before it is matched the
  // long way.
  if (name.size() < m_tail.size() ||
      !MatchesFixed(m_tail, name.substr(name.size() - m_tail.size()))) {
    return false;
  }
  return m_headMatchesAll || MatchesGreedy(m_head, name.substr(0, name.size() - m_tail.size()));
}

}  // namespace platform
