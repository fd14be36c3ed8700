// vornexgen: writes vornex.prg for a folder of drawings, as the dialog does, from a shell.

#include <getopt.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Messages.h"
#include "cli/Translate.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "programfile/Format.h"
#include "programfile/Printable.h"
#include "programfile/WriteProgramFile.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnreported = 3;  // the file was written, but saying so failed

const char kHelp[] =
    "Usage: vornexgen [-r] [--print | -o FILE] [--long-names] [DIRECTORY]\n"
    "Write DIRECTORY/vornex.prg, the I-Deas program file that converts every .asc drawing\n"
    "of DIRECTORY to CGM. DIRECTORY defaults to the current directory.\n"
    "\n"
    "With -r the file lists the drawings of every folder below DIRECTORY too, in one run of\n"
    "I-Deas: each folder's own drawings, then each of its subfolders the same way, all in\n"
    "the order the file system lists them. Links to folders (on Windows also junctions) are\n"
    "not walked, and a folder reached again by another path (a bind mount) is walked once,\n"
    "so that nothing is listed twice; a folder that cannot be read is told and left out. A\n"
    "name that stands in more than one folder is told: I-Deas writes each drawing's CGM file\n"
    "under its name, and such drawings would overwrite each other's.\n"
    "Where standard error is a terminal, a line tells how far a long walk has come; it is\n"
    "cleared at the end, and when a signal (Ctrl+C) ends the run.\n"
    "\n"
    "Drawings are listed by full path in the order the file system lists them; names that\n"
    "match *.asc in any letter case count, and names of one folder that differ only in\n"
    "letter case (A1.asc, a1.ASC) are told, as their CGM files take one name. An existing\n"
    "vornex.prg is replaced only once the new one is complete. I-Deas does not accept a\n"
    "path that holds a space or a character beyond printable ASCII. On Windows such a path\n"
    "is written in its short (8.3) form where the system keeps one that I-Deas accepts, and\n"
    "each is told; a warning is given for every other such path. In messages, every byte\n"
    "of a name that is not part of a printable character of the locale's code set is shown\n"
    "escaped, as \\xNN.\n"
    "\n"
    "Drawings where no file may be written (a CD, a read-only share, a folder you may not\n"
    "write) are converted with -o, as vornexgen then says: the file names them by their\n"
    "full paths, and I-Deas runs it from wherever it is.\n"
    "\n"
    "  -o, --output=FILE  write the program file to FILE instead, or to FILE/vornex.prg where\n"
    "                 FILE is a folder; an existing FILE is replaced as vornex.prg would be.\n"
    "                 Refused: a drawing's name (one that ends in .asc), and a device, a\n"
    "                 fifo or a socket, or a link to one. -o - is --print\n"
    "      --print    write the program file to standard output instead, and change nothing\n"
    "  -r, --recursive  list the drawings of every folder below DIRECTORY too\n"
    "      --long-names  write every path as it is, never its short form (on Linux, where\n"
    "                 there are no short forms, this changes nothing)\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status is 0 if the file was written (also when some names had to be left out),\n"
    "1 if it was not, 2 for a usage error (also --print with -o FILE, or -o with an empty\n"
    "name), and 3 if it was written but this could not be reported on standard output or\n"
    "standard error.\n";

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

// The program file's bytes on standard output: the real directory is searched, and nothing in it
// is created, replaced or removed.
class PrintingFileSystem final : public platform::FileSystem {
 public:
  bool ReadCurrentDirectory(std::string& directory, platform::SystemError& error) override {
    return m_real.ReadCurrentDirectory(directory, error);
  }
  std::string ShortCurrentDirectory() override { return m_real.ShortCurrentDirectory(); }
  std::unique_ptr<platform::DirectorySearch> FindEntries(const char* pattern,
                                                         platform::SystemError& error) override {
    return m_real.FindEntries(pattern, error);
  }
  std::unique_ptr<platform::Folder> OpenCurrentDirectory(platform::SystemError& error) override {
    return m_real.OpenCurrentDirectory(error);
  }
  bool MayReplace(const char*, platform::SystemError&) override { return true; }
  std::unique_ptr<platform::ReplacementFile> CreateReplacement(const char*,
                                                               platform::SystemError&) override {
    return std::make_unique<StandardOutput>();
  }

 private:
  class StandardOutput final : public platform::ReplacementFile {
   public:
    bool Write(const char* data, std::size_t size, platform::SystemError& error) override {
      return platform::WriteStandard(StandardStream::kOutput, data, size, error);
    }
    bool Close(platform::SystemError& error) override {
      return platform::CloseStandardOutput(error);
    }
    bool Commit(platform::SystemError&) override { return true; }
  };

  platform::FileSystem& m_real = platform::SystemFileSystem();
};

// What the command line asks for.
struct Options {
  bool help = false;
  bool version = false;
  bool print = false;
  bool longNames = false;
  bool recursive = false;
  std::optional<std::string> output;     ///< where the file goes instead, as the user gave it
  std::optional<std::string> directory;  ///< the current directory where none is given
};

// Reads the command line into `options`. Returns 0, or the status of the usage error it told.
int ParseOptions(int argc, char** argv, Options& options) {
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"long-names", no_argument, nullptr, 'l'},
                                    {"output", required_argument, nullptr, 'o'},
                                    {"print", no_argument, nullptr, 'p'},
                                    {"recursive", no_argument, nullptr, 'r'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {nullptr, 0, nullptr, 0}};
  opterr = 0;  // our own messages, under our own name rather than argv[0]
  // A leading ':' tells a missing argument apart from an unknown option.
  for (int option; (option = getopt_long(argc, argv, ":o:r", kOptions, nullptr)) != -1;) {
    switch (option) {
      case 'o':
        options.output = platform::PathArgument(optarg);
        break;
      case ':': {
        const std::string arg = programfile::Printable(argv[optind - 1]);
        if (arg.compare(0, 2, "--") == 0) {
          return UsageError(cli::Fill(cli::Tr("option '%1' requires an argument"), {arg}));
        }
        return UsageError(cli::Fill(cli::Tr("option requires an argument -- '%1'"),
                                    {std::string(1, static_cast<char>(optopt))}));
      }
      case 'h':
        options.help = true;
        break;
      case 'p':
        options.print = true;
        break;
      case 'l':
        options.longNames = true;
        break;
      case 'r':
        options.recursive = true;
        break;
      case 'V':
        options.version = true;
        break;
      default: {
        // An unknown long option leaves optopt 0; a known one given an argument, its value.
        const std::string arg = programfile::Printable(argv[optind - 1]);
        if (optopt == 0) return UsageError(cli::Fill(cli::Tr("unrecognized option '%1'"), {arg}));
        if (arg.compare(0, 2, "--") == 0) {
          return UsageError(cli::Fill(cli::Tr("option '%1' doesn't allow an argument"),
                                      {arg.substr(0, arg.find('='))}));
        }
        return UsageError(
            cli::Fill(cli::Tr("invalid option -- '%1'"),
                      {programfile::Printable(std::string(1, static_cast<char>(optopt)))}));
      }
    }
  }
  // --help and --version answer whatever else is given, as in the GNU tools.
  if (!options.help && !options.version && argc - optind > 1) {
    return UsageError(
        cli::Fill(cli::Tr("extra operand '%1'"), {programfile::Printable(argv[optind + 1])}));
  }
  // "-" is standard output, as for most tools; a file of that name is "./-".
  if (options.output && *options.output == "-") {
    options.output.reset();
    options.print = true;
  }
  if (!options.help && !options.version && options.output && options.output->empty()) {
    return UsageError(cli::Tr("the file name given to --output is empty"));
  }
  if (!options.help && !options.version && options.print && options.output) {
    return UsageError(cli::Tr("--print and --output cannot be given together"));
  }
  if (optind < argc) options.directory = platform::PathArgument(argv[optind]);
  return 0;
}

// One line on a terminal, redrawn in place, for a walk long enough that the user would wonder:
// never where standard error is a file or a pipe, nor where it would land among the bytes that
// --print puts on the same terminal.
class ProgressShown {
 public:
  explicit ProgressShown(bool printing)
      : m_shown(platform::IsTerminal(StandardStream::kError) &&
                !(printing && platform::ShareTerminal())),
        m_next(std::chrono::steady_clock::now() + kQuietFirst) {}
  ProgressShown(const ProgressShown&) = delete;
  ProgressShown& operator=(const ProgressShown&) = delete;
  ~ProgressShown() { Clear(); }

  bool operator()(const programfile::Progress& progress) {
    if (!m_shown) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < m_next) return true;
    m_next = now + kBetween;
    // Spaces rather than an escape to clear what a longer line left: the consoles of older
    // Windows know no escapes.
    std::string line = cli::ProgressLine(progress);
    const std::size_t width = Columns(line);
    if (width < m_width) line.append(m_width - width, ' ');
    // A signal that ends us clears the line too, as far as the longer of the two reaches: the
    // shell's prompt must not start at its end.
    m_width = std::max(width, m_width);
    platform::SayOnSignal(Clearing());
    m_width = width;
    Show("\r" + line);
    platform::SayOnSignal(Clearing());
    return true;
  }

  // Before anything else is said on the terminal.
  void Clear() {
    if (m_width == 0) return;
    Show(Clearing());
    m_width = 0;
    platform::SayOnSignal("");
  }

 private:
  static constexpr std::chrono::milliseconds kQuietFirst{500};
  static constexpr std::chrono::milliseconds kBetween{200};

  // The columns a UTF-8 line takes on a terminal: two for each character of the wide scripts
  // (Chinese among them), one for any other. Counted in bytes, a Chinese line's spaces would
  // run past the line's end and wrap.
  static std::size_t Columns(const std::string& text) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
      const auto lead = static_cast<unsigned char>(text[at]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      unsigned codePoint = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
      for (std::size_t i = 1; i < length && at + i < text.size(); ++i) {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
      }
      columns += codePoint >= 0x1100 && (codePoint <= 0x115F || codePoint >= 0x2E80) &&
                         !(codePoint >= 0xD7A4 && codePoint <= 0xF8FF) && codePoint <= 0x3FFFD
                     ? 2
                     : 1;
      at += length;
    }
    return columns;
  }

  std::string Clearing() const { return "\r" + std::string(m_width, ' ') + "\r"; }

  void Show(const std::string& text) {
    platform::SystemError ignored;  // a terminal that takes no progress takes the result yet
    if (!platform::WriteText(StandardStream::kError, text, ignored)) m_shown = false;
  }

  bool m_shown;
  std::chrono::steady_clock::time_point m_next;
  std::size_t m_width = 0;
};

int HelpOrVersion(const Options& options) {
  std::string problem;
  if (Deliver(options.help ? cli::Tr(kHelp) : "vornexgen (vornex) " VORNEX_VERSION "\n", problem)) {
    return 0;
  }
  Complain(cli::Fill(cli::Tr("write error: %1"), {problem}));
  return kExitFailure;
}

// Writes the file, or with --print shows it, and tells the user what came of it.
int Generate(const Options& options) {
  programfile::Options generation;
  generation.longNames = options.longNames;
  generation.recursive = options.recursive;
  ProgressShown progress(options.print);
  if (options.recursive) {
    generation.progress = [&progress](const programfile::Progress& now) { return progress(now); };
  }
  if (options.output) {
    // Taken as the user meant it, from where the user is, before the drawings' folder is
    // entered.
    platform::SystemError error;
    if (!platform::AbsoluteSystemPath(*options.output, generation.outputPath, error)) {
      Complain(cli::Fill(cli::Tr("cannot write the program file to '%1': %2"),
                         {programfile::Printable(*options.output), error.reason}));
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
                         {programfile::Printable(*options.directory), error.reason}));
      return kExitFailure;
    }
  }

  PrintingFileSystem printing;
  const programfile::Report report = programfile::WriteProgramFile(
      options.print ? static_cast<platform::FileSystem&>(printing) : platform::SystemFileSystem(),
      generation);
  progress.Clear();
  const std::string target = options.print
                                 ? cli::Tr("standard output")
                                 : programfile::Printable(platform::ShownText(report.path));
  if (!report.Succeeded()) {
    Complain(cli::FailureLine(report, target));
    if (!options.output) {
      if (const std::string hint = cli::ElsewhereLine(report); !hint.empty()) Complain(hint);
    }
    return kExitFailure;
  }
  // The file is in place: a reader gone from a pipe must not end us before we say so, and what
  // cannot be said is told by the exit status. --print ends as cat does, by the signal.
  if (!options.print) platform::TakeBrokenPipesAsErrors();
  if (const std::string aside = cli::OldFileAsideLine(report); !aside.empty()) Complain(aside);
  for (const auto& line : cli::LeftOutLines(report)) Complain(line);
  for (const auto& line : cli::WalkLines(report)) Complain(line);
  for (const auto& line : cli::ShortFormLines(report)) Complain(line);
  for (const auto& warning : cli::WarningLines(report)) Complain(warning);
  for (const auto& warning : cli::SameNameLines(report)) Complain(warning);
  if (!options.print) {
    std::string problem;
    if (!Deliver(cli::SuccessLine(report, target) + "\n", problem)) {
      Complain(
          cli::Fill(cli::Tr("write error: %1; %2 was written all the same"), {problem, target}));
      return kExitUnreported;
    }
  }
  // The left-out names are part of the report: lost on the way, the user would not know.
  return g_complaintLost ? kExitUnreported : 0;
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
  Options options;
  if (const int status = ParseOptions(static_cast<int>(args.size() - 1), args.data(), options);
      status != 0) {
    return status;
  }
  return options.help || options.version ? HelpOrVersion(options) : Generate(options);
}
