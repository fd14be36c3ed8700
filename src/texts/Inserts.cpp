// Filling a message's %1 to %9.

#include "texts/Inserts.h"

#include <vector>

namespace texts {

// Walks the pattern once, so a marker inside an inserted argument is not filled again; with two
// arguments, %2 takes index 1 and is replaced, while %3 gives index 2 and stays.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  const std::vector<std::string_view> values(args);
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    const auto index = static_cast<std::size_t>(next - '1');
    if (pattern[i] == '%' && next >= '1' && next <= '9' && index < values.size()) {
      out.append(values[index]);
      ++i;
    } else {
      out.push_back(pattern[i]);
    }
  }
  return out;
}

}  // namespace texts
