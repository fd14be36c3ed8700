#pragma once

// The executable's own resources on systems whose executables carry none: the compiled resource
// script, which the framework links as data.

#include "framework/resources/ResourceModule.h"

namespace afx {

const ResourceModule& ThisModule();

}  // namespace afx
