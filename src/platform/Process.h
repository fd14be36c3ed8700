#pragma once

#include <string>

namespace platform {

/// Makes sure descriptors 0, 1 and 2 are open, before anything else opens a file: otherwise the
/// next file or connection would take a closed one's number and receive what is meant for the
/// terminal. A closed one is held by /dev/null opened the wrong way round, so that reading a
/// closed input or writing a closed output still fails, as it would have. Returns false if even
/// that could not be done.
bool OpenStandardDescriptors();

/// The absolute path of the running executable, its links resolved. Where the system cannot say
/// (Linux without /proc), `argv0` serves if it names a directory, resolved against the working
/// directory of now. Empty, with the reason in `problem`, if it cannot be told.
std::string ExecutablePath(const char* argv0, std::string* problem = nullptr);

/// A program argument that names a path, as the user meant it. On Windows a trailing '"' is the
/// backslash that cmd's quoting ate ("D:\My Drawings\" arrives as D:\My Drawings"): no name can
/// hold a double quote. Elsewhere, the argument as it is.
std::string PathArgument(std::string argument);

/// Makes standard output pass bytes as they are: Windows' text mode would turn each LF into CR LF.
void MakeStandardOutputBinary();

/// From now on, a write into a pipe that nobody reads fails with EPIPE instead of ending the
/// process (SIGPIPE on POSIX; Windows has no such signal).
void TakeBrokenPipesAsErrors();

}  // namespace platform
