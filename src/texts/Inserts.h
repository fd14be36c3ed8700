// Filling a message's %1 to %9, the one rule of every message of both front ends.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace texts {

/// `pattern` with %1 to %9 replaced by `args`, as Windows' FormatMessage and the framework's
/// AfxFormatString fill them, so that a translation may put them in another order. A marker with
/// no argument of its own stays as it is.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace texts
