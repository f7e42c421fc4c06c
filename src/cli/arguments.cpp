/*
 * Reads the program's command line and holds its help texts. CommandFirst moves options given
 * before the command behind it, because ParseArguments takes argv[1] as the command and reads
 * options and operands from argv[2] on. Both give nothing when the run should end there and put
 * the exit status in `status`: 2 from a usage error, or 0 once ParseArguments has printed help.
 * ParseArguments first gathers every word and then checks the combinations, so the order of the
 * options does not matter to those checks.
 */
#include "cli/arguments.h"

#include <algorithm>

#include "archives/archives.h"
#include "cli/print.h"
#include "cli/text.h"
#include "image/container_names.h"

namespace vorlip::cli {

namespace {

// These usage lines are only text for CommandHelp; the parser does not read them. An option added
// to ParseArguments has to be added here and in the command's help block by hand.
constexpr const char* kDirUsage = "vorlip-cli dir [-r] [-q] [-v] [--json] [--all-entries] [--strict] IMAGE...";
constexpr const char* kCopyUsage =
    "vorlip-cli copy [-o DIR] [-q] [-v] [--force] [--exact] [--text] [--trim] [--json] [--no-output-limit] "
    "[--all-entries] [--strict] [--salvage] IMAGE (--all | ENTRY...)";
constexpr const char* kExtractUsage =
    "vorlip-cli extract [-o DIR] [-r] [-q] [-v] [--force] [--exact] [--text] [--trim] [--json] [--no-output-limit] "
    "[--all-entries] [--strict] [--salvage] IMAGE...";
constexpr const char* kViewUsage = "vorlip-cli view [--as auto|basic|map|text|hex] [--json] IMAGE ENTRY";
constexpr const char* kFindUsage = "vorlip-cli find [-r] [-q] [--json] PATTERN IMAGE...";
constexpr const char* kAuditUsage = "vorlip-cli audit [-r] [--json | --csv] [--files] IMAGE...";
constexpr const char* kHelpUsage = "vorlip-cli help [COMMAND] | --help | -V, --version";

// Backslashes are doubled for C++: the user sees \xHH, and the four before the line end print as
// two, which is how view writes a single backslash.
constexpr const char* kViewHelp =
    "  view       print what the file of ENTRY holds: a BASIC program as its\n"
    "             listing, a load module as its load map, text as text,\n"
    "             anything else as a hex dump; bytes that are not printable\n"
    "             ASCII are written as \\xHH, a backslash as \\\\\n"
    "  --as FORM  show it as FORM (auto, basic, map, text or hex) whatever it\n"
    "             holds\n"
    "  --json     print the kind, the size and what was read as one JSON\n"
    "             object\n"
    "  ENTRY      an index, NAME/EXT or NAME.EXT, as for copy; the exit\n"
    "             status is 1 when the program or module is cut short (what\n"
    "             could be read is printed, and why it stopped)\n";

// Names start after two spaces and their text after thirteen; a name too long for that gap stands
// on a line of its own. The blocks are printed one after another, so they need to share this
// layout.
constexpr const char* kDirHelp =
    "  dir        print the container type, the disk summary line, Newdos/80\n"
    "             when the disk carries it, and one row per file: index,\n"
    "             NAME/EXT, directory sector, slot, record count, size in\n"
    "             bytes, attributes (S system, I invisible, protection 0-7,\n"
    "             ! when it holds damaged sectors: a CRC that disagrees, the\n"
    "             error flag, missing); the other listed records are counted;\n"
    "             for several images a line IMAGE: before each listing\n"
    "  -r, --recursive\n"
    "             an IMAGE that is a folder stands for the images under it,\n"
    "             as extract takes them\n"
    "  --json     print the same as one JSON object per image and line, with\n"
    "             every listed record (\"entry\": file, extension, free or\n"
    "             implausible) and every damaged sector of the disk\n"
    "  -v, --verbose\n"
    "             also say which reading listed the disk and which of its\n"
    "             rules changed something (on standard error, or in the JSON)\n"
    "  --all-entries\n"
    "             rows of every listed record, not only of the files\n"
    "  --strict   exit status 1 when a sector of the disk is damaged\n";

// Covers only the command and its operands. CommandHelp adds the options shared with extract from
// kCopyOptionsHelp.
constexpr const char* kCopyHelp =
    "  copy       copy entries out of the image into files named after them,\n"
    "             as whole 256-byte sectors; a second entry of the same name\n"
    "             (in any case) is written as NAME~2.EXT, NAME~3.EXT ...\n"
    "  --all      copy every listed entry\n"
    "  ENTRY      an index as dir prints it, a name as NAME/EXT, or the\n"
    "             name of the file it is saved as, NAME.EXT; in any case\n";

// -r is described here and not in the shared block because ParseArguments refuses it for copy.
constexpr const char* kExtractHelp =
    "  extract    copy every entry of each IMAGE into DIR/STEM/, STEM being the\n"
    "             image's file name without its extension (a second image of\n"
    "             the same stem gets STEM~2); one result line per image, then\n"
    "             a total\n"
    "  -r, --recursive\n"
    "             an IMAGE that is a folder stands for every .dsk, .dmk, .jv1,\n"
    "             .jv3, .imd, .hfe and .img file and every archive under it, in\n"
    "             sorted order; each goes to the same folders below DIR as\n"
    "             below that folder, under its whole file name\n"
    "             (DIR/games/disk1.dsk/), so a run again never mixes disks\n"
    "  -v, --verbose\n"
    "             also a line for every file, as copy prints them\n";

constexpr const char* kFindHelp =
    "  find       print IMAGE: NAME/EXT SIZE for every file of each IMAGE\n"
    "             whose name (NAME/EXT or NAME.EXT) matches PATTERN, in any\n"
    "             case: * any characters, ? one, [...] one of a set;\n"
    "             quote it for the shell: vorlip-cli find '*.BAS' *.dsk;\n"
    "             an empty PATTERN or a [ without its ] is refused\n"
    "  -r, --recursive\n"
    "             an IMAGE that is a folder stands for the images under it\n"
    "  --json     one JSON object per image and line, its matches in it\n";

constexpr const char* kAuditHelp =
    "  audit      report on every IMAGE and write nothing else: one row per\n"
    "             image (container, reading, directory layout, files, other\n"
    "             records, damaged sectors and the files holding them,\n"
    "             outcome and why), a line of totals, then the images that\n"
    "             are byte for byte the same\n"
    "  -r, --recursive\n"
    "             an IMAGE that is a folder stands for the images under it\n"
    "  --files    one row per file too: name, size, kind, and the SHA-256 of\n"
    "             its whole sectors as a copy gathers them; and the files of\n"
    "             one SHA-256 on more than one image\n"
    "  -v, --verbose\n"
    "             also the files of one SHA-256 on more than one image\n"
    "  --json     the report as one JSON object\n"
    "  --csv      the report as CSV, one record a line, its kind first\n";

constexpr const char* kHelpHelp =
    "  help       show the help of the program, or of one COMMAND (dir,\n"
    "             copy, extract, find, view, audit, help)\n";

// Printed for both copy and extract, so an option that one of them refuses belongs in that
// command's own block instead.
constexpr const char* kCopyOptionsHelp =
    "  -o DIR, --output DIR\n"
    "             folder to copy into (default: the current folder)\n"
    "  --force    replace files that were there before; without it they are\n"
    "             skipped (a file written by the same run is never replaced),\n"
    "             or left as it is and counted as done when it holds the\n"
    "             same bytes (already there)\n"
    "  --exact    cut each file at its exact size in bytes, as its directory\n"
    "             entry gives it, instead of whole sectors\n"
    "  --text     write a BASIC program as its listing and a text file as its\n"
    "             text (LF line ends, \\xHH for bytes that are not printable)\n"
    "  --trim     cut a load module after its transfer record and a BASIC\n"
    "             program after its end mark (a file whose structure cannot\n"
    "             be read is written whole, and the report says why)\n"
    "  --json     report each entry (save name, bytes, written, skipped or\n"
    "             failed and why) as one JSON object per image and line\n"
    "  --no-output-limit\n"
    "             go on after the copies of one image have written more than\n"
    "             64 times the image's size (where entries share their data)\n"
    "  --all-entries\n"
    "             also the listed records that are not files (extension\n"
    "             records, records not in use, implausible ones)\n"
    "  --strict   exit status 1 when a file holds damaged sectors (they are\n"
    "             copied as read all the same)\n"
    "  --salvage  write a file some of whose sectors are not on the image\n"
    "             with each of them filled with E5 bytes, name them, and\n"
    "             exit with status 1\n";

// The last line names the options that GlobalOption lets through before the command; the two have
// to change together. It opens with a line break to set it apart from the option list.
constexpr const char* kCommonHelp =
    "  -q, --quiet\n"
    "             print only problems (and the JSON asked for)\n"
    "  -h, --help show this help; vorlip-cli help COMMAND shows one\n"
    "             command's help\n"
    "  --         end of options\n"
    "\n-q, -v, -r, --json, --force and -o DIR may also come before the command.\n";

// Ends the general help only; the help of a single command does not carry it. The status 2 named
// here is the value Usage returns.
constexpr const char* kStatusHelp =
    "Problems are written to standard error, one line each, as\n"
    "vorlip-cli: IMAGE: WHAT HAPPENED; message boxes as\n"
    "vorlip-cli: IMAGE: TITLE: TEXT.\n"
    "Exit status: 0 when all went well; 1 when an image could not be listed\n"
    "(extract: or was listed only in part), a copy failed or was skipped,\n"
    "or find matched nothing; 2 for a usage error.\n";

// Puts the usage line, the command's own block and the shared blocks together, in that order. A
// name not tested above the last line gets the help of extract, so callers must pass a known
// command.
std::string CommandHelp(const std::string& command) {
  if (command == "help") return std::string("Usage: ") + kHelpUsage + "\n\n" + kHelpHelp;
  if (command == "find") return std::string("Usage: ") + kFindUsage + "\n\n" + kFindHelp + kCommonHelp;
  if (command == "dir") return std::string("Usage: ") + kDirUsage + "\n\n" + kDirHelp + kCommonHelp;
  if (command == "view") return std::string("Usage: ") + kViewUsage + "\n\n" + kViewHelp + kCommonHelp;
  if (command == "audit") return std::string("Usage: ") + kAuditUsage + "\n\n" + kAuditHelp + kCommonHelp;
  if (command == "copy") return std::string("Usage: ") + kCopyUsage + "\n\n" + kCopyHelp + kCopyOptionsHelp + kCommonHelp;
  return std::string("Usage: ") + kExtractUsage + "\n\n" + kExtractHelp + kCopyOptionsHelp + kCommonHelp;
}

// "-oDIR", "--output=DIR", or "-o"/"--output" followed by DIR.
enum class Match { No, Taken, Missing };
// Tells whether `arg` is the output option in one of its forms. Only the separate form moves `i`,
// past DIR, so that the caller's loop does not take the folder for an operand. "--output=out" is
// cut after 9 characters and "-oout" after 2, both giving "out". "--output=" is Taken with an
// empty folder, which the caller has to check; Missing leaves `folder` as it was.
Match FolderOption(const std::string& arg, int& i, int argc, char** argv, std::string& folder) {
  if (arg == "-o" || arg == "--output") {
    if (i + 1 >= argc) return Match::Missing;
    folder = argv[++i];
    return Match::Taken;
  }
  if (arg.rfind("--output=", 0) == 0) {
    folder = arg.substr(9);
    return Match::Taken;
  }
  if (arg.size() > 2 && arg.rfind("-o", 0) == 0) {
    folder = arg.substr(2);
    return Match::Taken;
  }
  return Match::No;
}

// Searched for suggestions only. IsCommand has its own list, so a new command must be added to
// both. The order matters when two commands are equally near: the earlier one is suggested.
constexpr const char* kCommands[] = {"dir", "copy", "extract", "find", "view", "audit", "help"};

// Options that mean the same for every command that takes them, and so may
// come before the command too.  `valued`: the option's value follows it.
bool GlobalOption(const std::string& arg, bool& valued) {
  // True just for the two forms whose folder is the next word; "-oout" and "--output=out" carry it
  // with them and must not use up another word.
  valued = arg == "-o" || arg == "--output";
  return valued || arg == "-q" || arg == "--quiet" || arg == "-v" || arg == "--verbose" || arg == "--json" ||
         arg == "--force" || arg == "-r" || arg == "--recursive" || arg.rfind("--output=", 0) == 0 ||
         (arg.size() > 2 && arg.rfind("-o", 0) == 0);
}

}  // namespace

// Starting at 3 means at most two edits are accepted. For "FIN", folded to "fin", "dir" is taken
// first at distance 2, then "find" replaces it at distance 1, and nothing later is nearer.
std::string CommandSuggestion(const std::string& word) {
  std::string best;
  std::size_t nearest = 3;
  for (const char* command : kCommands) {
    std::string folded = word;
    // Folds ASCII letters only, whatever the locale, so the bytes of a UTF-8 word outside ASCII
    // stay as they are.
    for (char& c : folded) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::size_t d = EditDistance(folded, command);
    if (d < nearest && d < std::max<std::size_t>(std::string(command).size(), 2)) {
      nearest = d;
      best = command;
    }
  }
  // Begins with a semicolon so that it can be put straight after an error message; with no near
  // command it adds nothing.
  return best.empty() ? "" : "; did you mean " + best + "?";
}

// Rebuilds the words with the command right after the program name. The words vorlip-cli -q -o out
// copy a.dsk --all become vorlip-cli copy -q -o out a.dsk --all. Whether the command exists, and
// whether it takes these options, is not checked here.
std::optional<std::vector<std::string>> CommandFirst(const std::vector<std::string>& args, int& status) {
  std::vector<std::string> global;
  std::size_t at = 1;
  for (; at < args.size(); ++at) {
    const std::string& arg = args[at];
    // The first word that is no option ends the search and is taken as the command, and so is an
    // empty word or a lone "-".
    if (arg.size() < 2 || arg[0] != '-') break;
    bool valued = false;
    // These end the search as a command would, so they land in the command's place in the result,
    // with any options given before them moved behind.
    if (arg == "--help" || arg == "-h" || arg == "--version" || arg == "-V") break;
    if (!GlobalOption(arg, valued)) {
      status = Usage(arg == "--" ? std::string("-- comes after the command")
                                 : "unknown option " + arg + " before the command (give it after the command)");
      return std::nullopt;
    }
    // A form with its folder attached is kept as one word. For the separate form the next word is
    // taken whatever it looks like, so "-o -q" names a folder "-q"; option and folder stay side by
    // side for FolderOption to read again.
    global.push_back(arg);
    if (valued) {
      if (at + 1 >= args.size()) {
        status = Usage(arg == "-o" ? "-o needs a folder" : "--output needs a folder");
        return std::nullopt;
      }
      global.push_back(args[++at]);
    }
  }
  if (at >= args.size()) {
    status = Usage("no command given");
    return std::nullopt;
  }
  // The command, then the options given before it, then the rest.
  std::vector<std::string> ordered{args[0], args[at]};
  // The moved options go ahead of the rest for two reasons: a "--" further on would otherwise turn
  // them into operands, and a folder given after the command is then read last and replaces one
  // given before it.
  ordered.insert(ordered.end(), global.begin(), global.end());
  ordered.insert(ordered.end(), args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
  return ordered;
}

// "help" is not among them, though it is in kCommands: ParseArguments has no options or operand
// rules for it.
bool IsCommand(const std::string& name) {
  return name == "dir" || name == "copy" || name == "extract" || name == "find" || name == "view" ||
         name == "audit";
}


// An empty name asks for the general help. Any other goes to CommandHelp, which expects a known
// command.
void PrintHelp(const std::string& command) {
  if (!command.empty()) {
    Out(CommandHelp(command));
    return;
  }
  // The first literal is made a std::string so that each + joins text. The container list and the
  // mention of archives are filled in at run time and so match what this build reads.
  Out(std::string(
      "Usage: vorlip-cli [OPTION...] COMMAND [OPTION...] OPERAND...\n"
      "\n"
      "Lists and copies the files of emulator floppy-disk images; images are only\n"
      "read, never written.\nReads ") +
      ContainerList() + (ArchivesAreRead() ? ", and archives of them" : "") +
      ".\n"
      "\n"
      "Commands:\n"
      "  dir [-r] IMAGE...              list each image's summary and files\n"
      "  copy IMAGE (--all | ENTRY...)  copy files of the image into a folder\n"
      "  extract [-r] IMAGE...          copy every file of each image into DIR/STEM/\n"
      "  find [-r] PATTERN IMAGE...     print the files whose names match PATTERN\n"
      "  view IMAGE ENTRY               print what a file holds, in readable form\n"
      "  audit [-r] IMAGE...            report damage, identical images, shared files\n"
      "  help [COMMAND]                 show the options of COMMAND\n"
      "\n"
      "Options, before or after the command:\n"
      "  -q, --quiet           print only problems (and the JSON asked for)\n"
      "  -v, --verbose         say more: dir, the reading; extract, every file;\n"
      "                        audit, the files shared\n"
      "  --json                print JSON, one object per image and line\n"
      "  -o DIR, --output DIR  copy, extract: the folder to write into (default .)\n"
      "  --force               copy, extract: replace files that were there\n"
      "  -r, --recursive       dir, extract, find, audit: a folder stands for the\n"
      "                        images under it\n"
      "  -h, --help            show this help\n"
      "  -V, --version         show the version and what this build reads\n"
      "\n"
      "vorlip-cli help COMMAND shows all the options of COMMAND; man vorlip-cli\n"
      "tells everything.\n"
      "\n" +
      kStatusHelp);
}

// Prints the problem and returns the exit status, so that a caller can report and set its status
// in one statement.
int Usage(const std::string& hint) {
  // A hint may quote a word of the command line, which may be a file name.
  Err(PrintableFromUtf8(hint) + " (see vorlip-cli --help)");
  return 2;
}

// Needs argc of at least 2, since argv[1] is read unchecked. Options and operands may be mixed
// freely up to a "--". The first word refused ends the parse, so later mistakes are not reported.
std::optional<Arguments> ParseArguments(int argc, char** argv, int& status) {
  Arguments a;
  a.command = argv[1];
  // These flags guard the branches below: an option that belongs to another command matches none
  // of them and falls through to the "unknown option" message.
  const bool isDir = a.command == "dir", isCopy = a.command == "copy", isExtract = a.command == "extract",
             isFind = a.command == "find", isView = a.command == "view", isAudit = a.command == "audit";
  const bool copies = isCopy || isExtract;
  // Returns std::nullopt, which becomes the empty result, so each refusal below is a single return
  // that also sets the status.
  auto usage = [&](const std::string& hint) {
    status = Usage(hint);
    return std::nullopt;
  };
  bool options = true;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // An empty word and a lone "-" are operands, as is everything after "--"; that is how a file
    // whose name begins with a dash can be given.
    if (!options || arg.size() < 2 || arg[0] != '-') {
      a.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options = false;
    } else if (arg == "--help" || arg == "-h") {
      // Acts as soon as it is met, before the operand checks after the loop, so "copy --help"
      // works without an IMAGE. A bad option standing before it is still reported first.
      PrintHelp(a.command);
      status = 0;
      return std::nullopt;
    } else if (arg == "--json") {
      a.json = true;
    } else if (isView && (arg == "--as" || arg.rfind("--as=", 0) == 0)) {
      // The separate form needs a following word and moves past it. For "--as=hex" the form is
      // what follows the first 5 characters, "hex".
      if (arg == "--as" && i + 1 >= argc) return usage("--as needs a form: auto, basic, map, text or hex");
      const std::string word = arg == "--as" ? argv[++i] : arg.substr(5);
      const std::optional<ViewForm> form = ViewFormNamed(word);
      if (!form) return usage("--as takes auto, basic, map, text or hex, not " + word);
      a.viewAs = *form;
    } else if (copies && arg == "--text") {
      a.text = true;
    } else if (copies && arg == "--trim") {
      a.trim = true;
    } else if (isAudit && arg == "--csv") {
      a.csv = true;
    } else if (isAudit && arg == "--files") {
      a.files = true;
    } else if (!isView && !isAudit && arg == "--all-entries") {
      a.allEntries = true;
    } else if (!isView && !isAudit && arg == "--strict") {
      a.strict = true;
    } else if (arg == "-q" || arg == "--quiet") {
      a.quiet = true;
    } else if ((isDir || copies || isAudit) && (arg == "-v" || arg == "--verbose")) {
      // An option let through before the command is still judged here by the command: "-v find"
      // passes CommandFirst but is refused as unknown for find. The same holds for -r and --force.
      a.verbose = true;
    } else if (copies && arg == "--force") {
      a.force = true;
    } else if (copies && arg == "--no-output-limit") {
      a.noOutputLimit = true;
    } else if (copies && arg == "--exact") {
      a.exact = true;
    } else if (copies && arg == "--salvage") {
      a.salvage = true;
    } else if (isCopy && arg == "--all") {
      a.all = true;
    } else if ((isDir || isExtract || isFind || isAudit) && (arg == "-r" || arg == "--recursive")) {
      a.recursive = true;
    } else if (Match m = copies ? FolderOption(arg, i, argc, argv, a.outputFolder) : Match::No; m != Match::No) {
      // Refuses an empty folder as well as a missing one, so "--output=" does not silently mean
      // the default. `arg` is a copy of the option word, so it still tells which form was used
      // after FolderOption has moved `i`.
      if (m == Match::Missing || a.outputFolder.empty()) return usage(arg.substr(0, 2) == "--" ? "--output needs a folder" : "-o needs a folder");
    } else {
      return usage("unknown option " + arg + " for " + a.command);
    }
  }
  // Checked after the loop because either option may come first, and one of them may have been
  // moved here from before the command.
  if (a.quiet && a.verbose) return usage("give either -q or -v, not both");
  // The first operand of find is its PATTERN, so it needs two. Both cases stand ahead of the
  // general check below, whose message would speak of an IMAGE alone.
  if (isFind && a.operands.empty()) return usage("find needs a PATTERN and at least one IMAGE");
  if (isFind && a.operands.size() == 1) return usage("find needs at least one IMAGE after its PATTERN");
  if (a.operands.empty())
    return usage(a.command + (isExtract || isDir || isAudit ? " needs at least one IMAGE" : " needs an IMAGE"));
  // Can only happen for audit, the one command for which --csv is accepted.
  if (a.json && a.csv) return usage("give either --json or --csv, not both");
  // An empty list was refused above, so this catches an IMAGE without its ENTRY, or more than one
  // ENTRY.
  if (isView && a.operands.size() != 2) return usage("view needs an IMAGE and one ENTRY");
  // The first operand is the IMAGE, and at least one is present by now; a size of 1 therefore
  // means no ENTRY. "copy a.dsk" is refused, "copy a.dsk --all" and "copy a.dsk 3" pass, and "copy
  // a.dsk --all 3" is refused because the two ways to choose contradict each other.
  if (isCopy) {
    if (a.all && a.operands.size() > 1) return usage("give either --all or ENTRY names, not both");
    if (!a.all && a.operands.size() == 1) return usage("copy needs --all or at least one ENTRY");
  }
  return a;
}

}  // namespace vorlip::cli
