#pragma once

#include <string_view>

namespace platform {

/// Whether `name` matches `pattern`, where '*' stands for any run of bytes and '?' for any one
/// byte, ignoring the case of ASCII letters, as the Windows directory search does. Other bytes,
/// including those of multi-byte characters, must be equal.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace platform
