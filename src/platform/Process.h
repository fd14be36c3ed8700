#pragma once

// The process's own calls, behind one interface (the build picks the implementation): its
// standard streams, its arguments, what a signal that ends it says first.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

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

/// The program's arguments after its name, as the user gave them. On Windows they are read from
/// the command line in UTF-16 and given in UTF-8: `argv` has '?' for what the ANSI code page
/// lacks. Elsewhere, `argv` as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

/// The user's home folder, as the user is shown text: HOME, or on Windows USERPROFILE; empty
/// when it is not set.
std::string HomeFolder();

/// A program argument that names a path, as the user meant it. On Windows a trailing '"' is the
/// backslash that cmd's quoting ate ("D:\My Drawings\" arrives as D:\My Drawings"): no name can
/// hold a double quote. Elsewhere, the argument as it is.
std::string PathArgument(std::string argument);

/// From now on, a write into a pipe that nobody reads fails with EPIPE instead of ending the
/// process (SIGPIPE on POSIX; Windows has no such signal).
void TakeBrokenPipesAsErrors();

enum class StandardStream { kOutput, kError };

/// Writes `size` bytes to standard output or standard error as they are (on Windows through the
/// handle, which has no text mode to turn LF into CR LF), all of them, or fails with the system's
/// reason.
bool WriteStandard(StandardStream stream, const char* data, std::size_t size, SystemError& error);

/// `text`, as the user is shown text, to standard output or standard error. A Windows console is
/// given it through the wide-character API, which shows every character whatever its code page;
/// a pipe or a file takes it in the console's code page (the OEM one where there is no console).
/// Elsewhere the bytes go as they are.
bool WriteText(StandardStream stream, const std::string& text, SystemError& error);

/// Whether the stream is a terminal (on Windows, a console), where a line of progress may be
/// redrawn in place.
bool IsTerminal(StandardStream stream);
/// Whether standard output and standard error are the one terminal, so that what is drawn on
/// one shows among the other's text.
bool ShareTerminal();

/// Has `text` written to standard error should a signal that ends the process (SIGINT, SIGTERM,
/// SIGHUP, SIGQUIT, SIGPIPE) come, or on Windows Ctrl+C or the console's closing: to clear a line
/// of progress. Empty: nothing is. A text too long to keep is not written.
void SayOnSignal(const std::string& text);

/// Flushes and closes standard output, so that nothing waits in a buffer: a full disk or a closed
/// output is found here, as GNU tools find it at exit. On Windows nothing is held back.
bool CloseStandardOutput(SystemError& error);

}  // namespace platform
