// vornexgen: writes vornex.prg for a folder of drawings, as the dialog does, from a shell.

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Messages.h"
#include "platform/FileSystem.h"
#include "programfile/Printable.h"
#include "programfile/WriteProgramFile.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintHelp() {
  std::fputs(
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
      "1 if it was not, and 2 for a usage error.\n",
      stdout);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "vornexgen: %s\nTry 'vornexgen --help' for more information.\n",
               message.c_str());
  return kExitUsage;
}

void Complain(const std::string& line) { std::fprintf(stderr, "vornexgen: %s\n", line.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  const char* directory = nullptr;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--") == 0) {
        optionsEnded = true;
      } else if (std::strcmp(arg, "--help") == 0) {
        PrintHelp();
        return 0;
      } else if (std::strcmp(arg, "--version") == 0) {
        std::printf("vornexgen (vornex) %s\n", VORNEX_VERSION);
        return 0;
      } else if (arg[1] == '-') {
        return UsageError("unrecognized option '" + programfile::Printable(arg) + "'");
      } else {
        return UsageError("invalid option -- '" + programfile::Printable(std::string(1, arg[1])) +
                          "'");
      }
    } else if (directory != nullptr) {
      return UsageError("extra operand '" + programfile::Printable(arg) + "'");
    } else {
      directory = arg;
    }
  }

  if (directory != nullptr) {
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
  std::printf("%s\n", cli::SuccessLine(report).c_str());
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}
