/*
 * Fills numbered placeholders in one pass over the pattern, so a "%1" inside an inserted value is
 * not expanded again.
 */
#include "cli/Translate.h"

#include <vector>

namespace cli {

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  const std::vector<std::string_view> values(args);
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
      // With two values, "%3" vanishes from the text.
      if (index < values.size()) out.append(values[index]);
      ++i;
    } else {
      out.push_back(pattern[i]);
    }
  }
  return out;
}

}  // namespace cli
