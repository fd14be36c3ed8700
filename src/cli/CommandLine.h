// vornexgen's command line: what it asks for, read from the arguments, and its --help.
#pragma once

#include <optional>
#include <string>

namespace cli {

/// What the command line asks for.
struct Options {
  bool help = false;
  bool version = false;
  bool print = false;
  bool longNames = false;
  bool recursive = false;
  std::optional<std::string> output;     ///< where the file goes instead, as the user gave it
  std::optional<std::string> directory;  ///< the current directory where none is given
};

/// --help's text, in English: the catalog's key for it.
extern const char kHelp[];

/// Reads the command line into `options`; false, with what is wrong in `usageError` in the
/// user's language, for a usage error.
bool ParseOptions(int argc, char** argv, Options& options, std::string& usageError);

}  // namespace cli
