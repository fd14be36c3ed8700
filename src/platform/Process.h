#pragma once

namespace platform {

/// Makes sure descriptors 0, 1 and 2 are open, before anything else opens a file: otherwise the
/// next file or connection would take a closed one's number and receive what is meant for the
/// terminal. A closed one is held by /dev/null opened the wrong way round, so that reading a
/// closed input or writing a closed output still fails, as it would have. Returns false if even
/// that could not be done.
bool OpenStandardDescriptors();

}  // namespace platform
