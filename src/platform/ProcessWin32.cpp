#include "platform/Process.h"

namespace platform {

// Windows hands out handles, not the lowest free number: a missing standard handle is never
// taken by a file that the program opens.
bool OpenStandardDescriptors() { return true; }

}  // namespace platform
