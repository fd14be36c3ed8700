// A name or path that a generation read, as the user is shown it, in either front end.
#pragma once

#include <string>

namespace texts {

/// `systemText`, in the system's own encoding as a generation read it, in the form the user is
/// shown text (platform::ShownText), escaped where it holds what is no printable character.
std::string Shown(const std::string& systemText);

}  // namespace texts
