// vornexgen: writes vornex.prg for a folder of drawings, as the dialog does, from a shell; the
// run, from the command line to what came of it.

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Messages.h"
#include "cli/PrintingFileSystem.h"
#include "cli/Progress.h"
#include "cli/Translate.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "programfile/Format.h"
#include "programfile/WriteProgramFile.h"
#include "texts/Printable.h"
#include "texts/Shown.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnreported = 3;  // the file was written, but saying so failed

using platform::StandardStream;

bool g_complaintLost = false;

void Complain(const std::string& line) {
  platform::SystemError error;
  if (!platform::WriteText(StandardStream::kError, "vornexgen: " + line + "\n", error)) {
    g_complaintLost = true;
  }
}

int UsageError(const std::string& message) {
  Complain(message + "\n" + cli::Tr("Try 'vornexgen --help' for more information."));
  return kExitUsage;
}

// Writes `text` to standard output and closes it. Says what went wrong.
bool Deliver(const std::string& text, std::string& problem) {
  platform::SystemError error;
  const bool put = platform::WriteText(StandardStream::kOutput, text, error);
  platform::SystemError closing;
  if (platform::CloseStandardOutput(closing) && put) return true;
  problem = put ? closing.reason : error.reason;
  return false;
}

int HelpOrVersion(const cli::Options& options) {
  std::string problem;
  if (Deliver(options.help ? cli::Tr(cli::kHelp) : "vornexgen (vornex) " VORNEX_VERSION "\n",
              problem)) {
    return 0;
  }
  Complain(cli::Fill(cli::Tr("write error: %1"), {problem}));
  return kExitFailure;
}

// What came of a file written: on standard output, where it went and what is missing, first; then
// all it has to tell with it.
int TellWritten(const programfile::Report& report, bool print, const std::string& target) {
  // The file is in place: a reader gone from a pipe must not end us before we say so, and what
  // cannot be said is told by the exit status. --print ends as cat does, by the signal.
  if (!print) platform::TakeBrokenPipesAsErrors();
  bool unreported = false;
  if (!print) {
    std::string problem;
    if (!Deliver(cli::SuccessLine(report, target) + "\n", problem)) {
      Complain(
          cli::Fill(cli::Tr("write error: %1; %2 was written all the same"), {problem, target}));
      unreported = true;
    }
  }
  if (const std::string aside = cli::OldFileAsideLine(report); !aside.empty()) Complain(aside);
  for (const auto& line : cli::LeftOutLines(report)) Complain(line);
  for (const auto& line : cli::WalkLines(report)) Complain(line);
  for (const auto& line : cli::ShortFormLines(report)) Complain(line);
  for (const auto& warning : cli::WarningLines(report)) Complain(warning);
  for (const auto& warning : cli::SameNameLines(report)) Complain(warning);
  // The left-out names are part of the report: lost on the way, the user would not know.
  return unreported || g_complaintLost ? kExitUnreported : 0;
}

// Writes the file, or with --print shows it, and tells the user what came of it.
int Generate(const cli::Options& options) {
  programfile::Options generation;
  generation.longNames = options.longNames;
  generation.recursive = options.recursive;
  cli::ProgressShown progress(options.print);
  if (options.recursive) {
    generation.progress = [&progress](const programfile::Progress& now) { return progress(now); };
  }
  if (options.output) {
    // Taken as the user meant it, from where the user is, before the drawings' folder is
    // entered.
    platform::SystemError error;
    if (!platform::AbsoluteSystemPath(*options.output, generation.outputPath, error)) {
      Complain(cli::Fill(cli::Tr("cannot write the program file to '%1': %2"),
                         {texts::Printable(*options.output), error.reason}));
      return kExitFailure;
    }
    if (platform::IsFolder(generation.outputPath)) {
      generation.outputPath =
          platform::JoinPath(generation.outputPath, programfile::kOutputFileName);
    }
  }
  if (options.directory) {
    platform::SystemError error;
    if (!platform::ChangeDirectory(*options.directory, error)) {
      Complain(cli::Fill(cli::Tr("cannot enter the directory '%1': %2"),
                         {texts::Printable(*options.directory), error.reason}));
      return kExitFailure;
    }
  }

  cli::PrintingFileSystem printing;
  const programfile::Report report = programfile::WriteProgramFile(
      options.print ? static_cast<platform::FileSystem&>(printing) : platform::SystemFileSystem(),
      generation);
  progress.Clear();
  const std::string target = options.print ? cli::Tr("standard output") : texts::Shown(report.path);
  if (!report.Succeeded()) {
    Complain(cli::FailureLine(report, target));
    // Where every drawing was left out, which ones: they are what to rename.
    for (const auto& line : cli::LeftOutLines(report)) Complain(line);
    if (!options.output) {
      if (const std::string hint = cli::ElsewhereLine(report); !hint.empty()) Complain(hint);
    }
    return kExitFailure;
  }
  return TellWritten(report, options.print, target);
}

}  // namespace

int main(int argc, char** argv) {
  if (!platform::OpenStandardDescriptors()) return kExitFailure;
  cli::SetUpLanguage();
  // The arguments as the user gave them, which on Windows argv may not hold.
  std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
  std::vector<char*> args{argc > 0 ? argv[0] : const_cast<char*>("vornexgen")};
  for (std::string& argument : arguments) args.push_back(argument.data());
  args.push_back(nullptr);
  cli::Options options;
  if (std::string problem;
      !cli::ParseOptions(static_cast<int>(args.size() - 1), args.data(), options, problem)) {
    return UsageError(problem);
  }
  return options.help || options.version ? HelpOrVersion(options) : Generate(options);
}
