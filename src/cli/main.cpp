// vornexgen: writes vornex.prg for a folder of drawings, as the dialog does, from a shell.

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Messages.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "programfile/Printable.h"
#include "programfile/WriteProgramFile.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnreported = 3;  // the file was written, but saying so failed

const char kHelp[] =
    "Usage: vornexgen [DIRECTORY]\n"
    "Write DIRECTORY/vornex.prg, the I-Deas program file that converts every .asc drawing\n"
    "of DIRECTORY to CGM. DIRECTORY defaults to the current directory.\n"
    "\n"
    "Drawings are listed by full path in the order the file system lists them; names that\n"
    "match *.asc in any letter case count. An existing vornex.prg is replaced only once the\n"
    "new one is complete.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status is 0 if the file was written (also when some names had to be left out),\n"
    "1 if it was not, 2 for a usage error, and 3 if it was written but this could not be\n"
    "reported on standard output or standard error.\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "vornexgen: %s\nTry 'vornexgen --help' for more information.\n",
               message.c_str());
  return kExitUsage;
}

void Complain(const std::string& line) { std::fprintf(stderr, "vornexgen: %s\n", line.c_str()); }

// Writes `text` to standard output and closes it, so that nothing waits in a buffer: a full or
// closed output is found here, as GNU tools find it at exit. Says what went wrong.
bool Deliver(const std::string& text, std::string& problem) {
  errno = 0;
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  const int code = errno != 0 ? errno : EIO;
  if (std::fclose(stdout) == 0 && written) return true;
  problem = std::string("write error: ") + std::strerror(written ? errno : code);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!platform::OpenStandardDescriptors()) return kExitFailure;

  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {nullptr, 0, nullptr, 0}};
  opterr = 0;  // our own messages, under our own name rather than argv[0]
  bool help = false;
  bool version = false;
  for (int option; (option = getopt_long(argc, argv, "", kOptions, nullptr)) != -1;) {
    switch (option) {
      case 'h':
        help = true;
        break;
      case 'V':
        version = true;
        break;
      default: {
        // An unknown long option leaves optopt 0; a known one given an argument, its value.
        const std::string arg = programfile::Printable(argv[optind - 1]);
        if (optopt == 0) return UsageError("unrecognized option '" + arg + "'");
        if (arg.compare(0, 2, "--") == 0) {
          return UsageError("option '" + arg.substr(0, arg.find('=')) +
                            "' doesn't allow an argument");
        }
        return UsageError("invalid option -- '" +
                          programfile::Printable(std::string(1, static_cast<char>(optopt))) + "'");
      }
    }
  }
  if (help || version) {
    std::string problem;
    if (Deliver(help ? kHelp : "vornexgen (vornex) " VORNEX_VERSION "\n", problem)) return 0;
    Complain(problem);
    return kExitFailure;
  }
  if (argc - optind > 1) {
    return UsageError("extra operand '" + programfile::Printable(argv[optind + 1]) + "'");
  }

  if (optind < argc) {
    const char* directory = argv[optind];
    platform::SystemError error;
    if (!platform::SystemFileSystem().ChangeDirectory(directory, error)) {
      Complain("cannot enter the directory '" + programfile::Printable(directory) +
               "': " + error.reason);
      return kExitFailure;
    }
  }

  const programfile::Report report = programfile::WriteProgramFile();
  if (!report.Succeeded()) {
    Complain(cli::FailureLine(report));
    return kExitFailure;
  }
  for (const auto& leftOut : report.leftOut) Complain(cli::LeftOutLine(leftOut));
  std::string problem;
  if (!Deliver(cli::SuccessLine(report) + "\n", problem)) {
    Complain(problem + "; " + programfile::Printable(report.path) + " was written all the same");
    return kExitUnreported;
  }
  // The left-out names are part of the report: lost on the way, the user would not know.
  if (std::fflush(stderr) != 0 || std::ferror(stderr) != 0) return kExitUnreported;
  return 0;
}
