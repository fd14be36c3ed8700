#pragma once

#include <string>
#include <string_view>

namespace programfile {

/// `text` as a person can be shown it: control bytes escaped as \xNN, everything else unchanged.
std::string Printable(std::string_view text);

}  // namespace programfile
