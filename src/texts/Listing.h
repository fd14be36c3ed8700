// The first names of a list and the number of the rest: how every message lists what a report
// counted, whichever front end words it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "programfile/WriteProgramFile.h"

namespace texts {

/// What a message lists of a list: a line for each of its first items, and how many it leaves
/// unnamed.
struct Listing {
  std::vector<std::string> lines;
  std::size_t more = 0;
};

/// The first `listed` items of `list`, each as `line` words it, and how many of all it counted
/// are left over.
template <typename T, std::size_t Kept, typename Line>
Listing ListFirst(const programfile::CappedList<T, Kept>& list, Line line,
                  std::size_t listed = programfile::kMaxNamesListed) {
  Listing listing;
  for (std::size_t i = 0; i < list.size() && i < listed; ++i)
    listing.lines.push_back(line(list[i]));
  listing.more = list.count > listing.lines.size() ? list.count - listing.lines.size() : 0;
  return listing;
}

}  // namespace texts
