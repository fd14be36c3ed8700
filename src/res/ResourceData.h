#pragma once

// The compiled resource script as data, for executables that carry no resources of their own:
// the Linux programs, and the tests everywhere. Defined by the source the build generates.

#include <cstddef>

extern "C" {
extern const unsigned char afxResourceData[];
extern const std::size_t afxResourceDataSize;
}
