#pragma once

// The compiled resource script that the build links into the executable, for systems whose
// executables carry no resources of their own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" {
/// The .res file's bytes, defined by the file the build generates from the resource script.
extern const unsigned char afxResourceData[];
extern const std::size_t afxResourceDataSize;
}

namespace afx {

/// The data of resource `name` of `type`; false with the reason when it is missing or the
/// resources are malformed.
bool FindModuleResource(std::uint16_t type, std::uint16_t name, std::string_view& data,
                        std::string& error);

}  // namespace afx
