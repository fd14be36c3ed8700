// vornexgen's command line, read as the GNU tools read theirs, and its --help.

#include "cli/CommandLine.h"

#include <getopt.h>

#include "cli/Translate.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "texts/Printable.h"

namespace cli {

// A const at namespace scope is private to its file unless declared extern first, so the header
// has to stay included above for other files to link to this text. The whole string is one catalog
// key: changing a single character here calls for the same change in the catalog. The option list
// in it has to match kOptions and the rules in Conflict.
const char kHelp[] =
    "Usage: vornexgen [-r] [--print | -o FILE] [--long-names] [DIRECTORY]\n"
    "Write DIRECTORY/vornex.prg, the I-Deas program file that converts every .asc drawing\n"
    "of DIRECTORY to CGM. DIRECTORY defaults to the current directory.\n"
    "\n"
    "With -r the file lists the drawings of every folder below DIRECTORY too, in one run of\n"
    "I-Deas: each folder's own drawings, then each of its subfolders the same way, all in\n"
    "the order the file system lists them. Links to folders (on Windows also junctions) are\n"
    "not walked, and a folder reached again by another path (a bind mount) is walked once,\n"
    "so that nothing is listed twice. A folder the user may not read, or gone meanwhile, is\n"
    "told and left out; one whose disk or share fails fails the run, and nothing is written.\n"
    "A name that stands in more than one folder is told: I-Deas writes each drawing's CGM\n"
    "file under its name, and such drawings would overwrite each other's.\n"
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

namespace {

// What is wrong with the option getopt_long just refused, `option` being what it returned.
std::string Refused(char** argv, int option) {
  const std::string arg = texts::Printable(argv[optind - 1]);
  if (option == ':') {
    // An argument can be missing only at the end of the command line, so optind has then moved
    // past the option. For "--output" the whole word is shown as typed; for "-ro" the word does
    // not start with "--" and optopt, 'o', is shown instead.
    if (arg.compare(0, 2, "--") == 0) return Fill(Tr("option '%1' requires an argument"), {arg});
    return Fill(Tr("option requires an argument -- '%1'"),
                {std::string(1, static_cast<char>(optopt))});
  }
  // An unknown long option leaves optopt 0; a known one given an argument, its value.
  if (optopt == 0) return Fill(Tr("unrecognized option '%1'"), {arg});
  if (arg.compare(0, 2, "--") == 0) {
    // "--print=x" is named as '--print': the text is cut at the '=', and where there is none, find
    // gives npos and the whole word stays.
    return Fill(Tr("option '%1' doesn't allow an argument"), {arg.substr(0, arg.find('='))});
  }
  // The user may have typed any byte here, even part of a multibyte character, so it goes through
  // Printable. The missing-argument case above needs no such step, as optopt is then a letter from
  // the option string.
  return Fill(Tr("invalid option -- '%1'"),
              {texts::Printable(std::string(1, static_cast<char>(optopt)))});
}

// What the options ask for together, once all are read; empty where nothing is wrong.
std::string Conflict(int argc, char** argv, Options& options) {
  // --help and --version answer whatever else is given, as in the GNU tools.
  const bool answers = options.help || options.version;
  // getopt_long moves operands behind the options as it scans, so the count is right only after
  // the loop in ParseOptions has ended. With two operands left, argc - optind is 2 and argv[optind
  // + 1] is the second, the one refused.
  if (!answers && argc - optind > 1) {
    return Fill(Tr("extra operand '%1'"), {texts::Printable(argv[optind + 1])});
  }
  // "-" is standard output, as for most tools; a file of that name is "./-".
  if (options.output && *options.output == "-") {
    // This changes the caller's options, and has to come before the tests below: "--print -o -"
    // then asks for the same thing twice and passes, where otherwise it would be refused as a
    // conflict.
    options.output.reset();
    options.print = true;
  }
  // The optional tells "--output=" (set, but empty) from no --output at all (not set). With
  // --print and an empty name together, this message is the one given.
  if (!answers && options.output && options.output->empty()) {
    return Tr("the file name given to --output is empty");
  }
  if (!answers && options.print && options.output) {
    return Tr("--print and --output cannot be given together");
  }
  return {};
}

}  // namespace

// Options are stored as they are met, so on false `options` may be partly filled and is not to be
// used. A repeated -o keeps the last value: "-o - -o a" writes to a, as "-" is looked at only
// after the loop. getopt_long keeps its position in globals, so a second call would go on from
// where the first ended.
bool ParseOptions(int argc, char** argv, Options& options, std::string& usageError) {
  // With a null flag field getopt_long returns the last field, so "--recursive" and "-r" reach the
  // same case. 'h', 'l', 'p' and 'V' are missing from the short option string, which makes "-h" an
  // invalid option. The long names all start with different letters, so each abbreviation is
  // unambiguous. The row of zeros ends the table.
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
      default:
        // Both ':' and '?' arrive here. Refused reads optind and optopt, which the next
        // getopt_long call would overwrite, so it has to run at once. The first refused option
        // ends the reading, even if --help follows it.
        usageError = Refused(argv, option);
        return false;
    }
  }
  // An empty string means no conflict, so this also clears whatever usageError held before the
  // call.
  usageError = Conflict(argc, argv, options);
  if (!usageError.empty()) return false;
  // Without an operand the optional stays unset, which stands for the current directory.
  if (optind < argc) options.directory = platform::PathArgument(argv[optind]);
  return true;
}

}  // namespace cli
