#pragma once

// The executable's own resources on systems whose executables carry none: the build links the
// compiled resource script in as data, which the application provides.

#include <cstddef>

#include "framework/resources/ResourceModule.h"

extern "C" {
/// The .res file's bytes, defined by the file the build generates from the resource script.
extern const unsigned char afxResourceData[];
extern const std::size_t afxResourceDataSize;
}

namespace afx {

const ResourceModule& ThisModule();

}  // namespace afx
