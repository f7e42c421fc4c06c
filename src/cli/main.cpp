// vorlip-cli: the Open and Copy commands from a terminal.
//
//   vorlip-cli dir [--json] IMAGE
//   vorlip-cli copy [-o DIR] [--force] IMAGE (--all | ENTRY...)
//   vorlip-cli --help | --version
//
// Both commands run exactly as the window runs them, through a ConsoleWindow;
// this file only parses the command line and prints what came of them.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/console_window.h"
#include "cli/text.h"
#include "dos/dos.h"
#include "image/image.h"
#include "state/commands.h"

namespace vorlip::cli {

namespace {

constexpr const char* kSelf = "vorlip-cli";

constexpr const char* kHelp =
    "Usage: vorlip-cli dir [--json] IMAGE\n"
    "       vorlip-cli copy [-o DIR] [--force] IMAGE (--all | ENTRY...)\n"
    "       vorlip-cli --help | --version\n"
    "\n"
    "Lists and copies the files of an emulator disk image (JV1, JV3 or DMK).\n"
    "The image is only read, never written.\n"
    "\n"
    "  dir        print the container type, the disk summary line, Newdos/80\n"
    "             when the disk carries it, and one row per directory entry:\n"
    "             index, NAME/EXT, directory sector, slot, record count\n"
    "  --json     print the same as one JSON object\n"
    "  copy       copy entries out of the image, as whole 256-byte sectors,\n"
    "             into files named after them\n"
    "  -o DIR     folder to copy into (default: the current folder)\n"
    "  --force    overwrite files that exist; without it they are skipped\n"
    "  --all      copy every listed entry\n"
    "  ENTRY      an index as dir prints it, or a name as NAME/EXT\n"
    "  --         end of options\n"
    "\n"
    "Message boxes are written to standard error as TITLE: TEXT.\n"
    "Exit status: 0 when the image was listed (fully or partly) or every\n"
    "requested copy was written; 1 when the image could not be listed or a\n"
    "copy failed or was skipped; 2 for a usage error.\n";

void Out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void Err(const std::string& line) {
  std::string l = std::string(kSelf) + ": " + line + "\n";
  std::fwrite(l.data(), 1, l.size(), stderr);
}

int Usage(const std::string& hint) {
  Err(hint + " (see vorlip-cli --help)");
  return 2;
}

struct Arguments {
  std::string command;
  bool json = false;
  bool force = false;
  bool all = false;
  std::string outputFolder = ".";
  std::vector<std::string> operands;
};

// Parses what follows the command; an empty optional after a usage error
// was reported, `help` set when --help was asked for.
std::optional<Arguments> Parse(int argc, char** argv, int& status) {
  Arguments a;
  a.command = argv[1];
  const bool isDir = a.command == "dir";
  bool options = true;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      Out(kHelp);
      status = 0;
      return std::nullopt;
    } else if (options && isDir && arg == "--json") {
      a.json = true;
    } else if (options && !isDir && arg == "--force") {
      a.force = true;
    } else if (options && !isDir && arg == "--all") {
      a.all = true;
    } else if (options && !isDir && arg == "-o") {
      if (i + 1 >= argc) {
        status = Usage("-o needs a folder");
        return std::nullopt;
      }
      a.outputFolder = argv[++i];
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      status = Usage("unknown option " + arg + " for " + a.command);
      return std::nullopt;
    } else {
      a.operands.push_back(arg);
    }
  }
  if (a.operands.empty()) {
    status = Usage(a.command + " needs an IMAGE");
    return std::nullopt;
  }
  if (isDir && a.operands.size() > 1) {
    status = Usage("dir takes one IMAGE");
    return std::nullopt;
  }
  if (!isDir) {
    if (a.all && a.operands.size() > 1) {
      status = Usage("give either --all or ENTRY names, not both");
      return std::nullopt;
    }
    if (!a.all && a.operands.size() == 1) {
      status = Usage("copy needs --all or at least one ENTRY");
      return std::nullopt;
    }
    if (a.outputFolder.empty()) {
      status = Usage("-o needs a folder");
      return std::nullopt;
    }
  }
  return a;
}

const char* OutcomeName(OpenOutcome o) {
  switch (o) {
    case OpenOutcome::Listed: return "listed";
    case OpenOutcome::PartialListing: return "partial_listing";
    case OpenOutcome::Rejected: return "rejected";
    case OpenOutcome::OpenError: return "open_error";
    case OpenOutcome::SilentEnd: return "silent_end";
    case OpenOutcome::Cancelled: return "cancelled";
  }
  return "silent_end";
}

bool WasListed(const OpenResult& r) {
  return r.outcome == OpenOutcome::Listed || r.outcome == OpenOutcome::PartialListing;
}

// The plain lines for what the window would pass over in silence.
void ReportOpen(const std::string& image, const OpenResult& r) {
  switch (r.outcome) {
    case OpenOutcome::SilentEnd:
      Err(image + ": the analysis ended without a listing: " + (r.error.empty() ? "no reason given" : r.error));
      break;
    case OpenOutcome::PartialListing:
      Err(image + ": the listing stopped at a directory sector that is missing or has no directory mark");
      break;
    case OpenOutcome::Cancelled: Err(image + ": not opened"); break;
    default: break;  // the message box has said it
  }
}

struct Row {
  int index = 0;
  std::string text;  // the list text, Latin-1
  std::int32_t sector = 0;
  std::int32_t slot = 0;
  std::optional<int> records;
};

// The record count of a listed entry (bytes 20-21, little-endian), read at
// the entry's place as the extraction finds it.
std::optional<int> RecordCount(State& s, std::int32_t sector, std::int32_t slot) {
  try {
    SplitLogicalSector(s, Checked16(sector));
    FindSectorQuietly(s);
    if (s.errflg != 0) return std::nullopt;
    const std::uint8_t* entry = s.diskbuf.range(s.fpa + 32.0 * slot, 32);
    return entry[20] + 256 * entry[21];
  } catch (const RunTimeFailure&) {
    return std::nullopt;
  }
}

std::vector<Row> Rows(State& s) {
  std::vector<Row> rows;
  const int n = s.List1.ListCount();
  rows.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Row r;
    r.index = i;
    r.text = s.List1.Text(i);
    r.sector = s.List1.ItemData(i);
    r.slot = s.List2.ItemData(i);
    rows.push_back(std::move(r));
  }
  // Looked up after the lists are read: the lookup moves the locator fields.
  for (Row& r : rows) r.records = RecordCount(s, r.sector, r.slot);
  return rows;
}

std::string Pad(const std::string& text, int width, bool right) {
  int n = Utf8Length(text);
  std::string fill(n < width ? static_cast<std::size_t>(width - n) : 0, ' ');
  return right ? fill + text : text + fill;
}

void PrintPlain(const ConsoleWindow& w, const std::vector<Row>& rows) {
  std::string out;
  if (!w.FileType().empty()) out += PrintableFromLatin1(w.FileType()) + "\n";
  if (w.Summary()) out += PrintableFromLatin1(*w.Summary()) + "\n";
  if (w.Newdos80()) out += "Newdos/80\n";
  if (!rows.empty()) {
    out += "Index  Name          Sector  Slot  Records\n";
    for (const Row& r : rows) {
      out += Pad(std::to_string(r.index), 5, true) + "  ";
      out += Pad(PrintableFromLatin1(ShownName(r.text)), 12, false) + "  ";
      out += Pad(std::to_string(r.sector), 6, true) + "  ";
      out += Pad(std::to_string(r.slot), 4, true) + "  ";
      out += Pad(r.records ? std::to_string(*r.records) : "?", 7, true) + "\n";
    }
  }
  Out(out);
}

void AppendLatin1Json(std::string& out, const std::string& latin1) {
  AppendJsonString(out, Utf8FromLatin1(latin1));
}

void PrintJson(const ConsoleWindow& w, const std::vector<Row>& rows, const OpenResult& r) {
  std::string out = "{\"type\": ";
  if (w.FileType().empty())
    out += "null";
  else
    AppendLatin1Json(out, w.FileType());
  out += ", \"summary\": ";
  if (w.Summary())
    AppendLatin1Json(out, *w.Summary());
  else
    out += "null";
  out += w.Newdos80() ? ", \"newdos80\": true" : ", \"newdos80\": false";
  out += ", \"entries\": [";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (i) out += ", ";
    out += "{\"index\": " + std::to_string(row.index) + ", \"text\": ";
    AppendLatin1Json(out, row.text);
    out += ", \"name\": ";
    AppendLatin1Json(out, ShownName(row.text));
    out += ", \"sector\": " + std::to_string(row.sector) + ", \"slot\": " + std::to_string(row.slot);
    out += ", \"records\": " + (row.records ? std::to_string(*row.records) : std::string("null")) + "}";
  }
  out += "], \"messages\": [";
  for (std::size_t i = 0; i < w.Messages().size(); ++i) {
    const Message& m = w.Messages()[i];
    if (i) out += ", ";
    out += "{\"title\": ";
    AppendLatin1Json(out, m.title);
    out += ", \"text\": ";
    AppendLatin1Json(out, m.text);
    out += "}";
  }
  out += "], \"outcome\": \"";
  out += OutcomeName(r.outcome);
  out += "\", \"error\": ";
  if (r.outcome == OpenOutcome::SilentEnd && !r.error.empty())
    AppendJsonString(out, r.error);
  else
    out += "null";
  out += "}\n";
  Out(out);
}

int Dir(const Arguments& a) {
  const std::string& image = a.operands[0];
  ConsoleWindow w(image, ".", false);
  State s;
  OpenResult r = OpenCommand(s, w);
  std::vector<Row> rows = Rows(s);
  if (a.json)
    PrintJson(w, rows, r);
  else
    PrintPlain(w, rows);
  ReportOpen(image, r);
  return WasListed(r) ? 0 : 1;
}

bool AllDigits(const std::string& t) {
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// The list indexes the ENTRY operands name, or nothing after reporting why
// one of them names no single entry.
std::optional<std::vector<int>> Select(const State& s, const Arguments& a) {
  const int n = s.List1.ListCount();
  std::vector<int> chosen;
  if (a.all) {
    for (int i = 0; i < n; ++i) chosen.push_back(i);
    return chosen;
  }
  bool ok = true;
  for (std::size_t k = 1; k < a.operands.size(); ++k) {
    const std::string& want = a.operands[k];
    if (AllDigits(want)) {
      // A shown name always holds a "/", so digits alone are an index.
      if (want.size() > 6 || std::stoi(want) >= n) {
        Err("there is no entry " + want + " (the listing has " + std::to_string(n) + " entries)");
        ok = false;
      } else {
        chosen.push_back(std::stoi(want));
      }
      continue;
    }
    std::vector<int> matches;
    for (int i = 0; i < n; ++i)
      if (Utf8FromLatin1(ShownName(s.List1.Text(i))) == want) matches.push_back(i);
    if (matches.empty()) {
      Err("there is no entry named " + want);
      ok = false;
    } else if (matches.size() > 1) {
      std::string list;
      for (std::size_t m = 0; m < matches.size(); ++m)
        list += (m ? ", " : "") + std::to_string(matches[m]);
      Err(want + " names several entries (" + list + "); give an index instead");
      ok = false;
    } else {
      chosen.push_back(matches[0]);
    }
  }
  if (!ok) return std::nullopt;
  return chosen;
}

int Copy(const Arguments& a) {
  const std::string& image = a.operands[0];
  std::error_code ec;
  if (!std::filesystem::is_directory(a.outputFolder, ec)) {
    Err(a.outputFolder + " is not a folder; nothing copied");
    return 1;
  }
  ConsoleWindow w(image, a.outputFolder, a.force);
  State s;
  OpenResult r = OpenCommand(s, w);
  ReportOpen(image, r);
  if (!WasListed(r)) return 1;
  std::optional<std::vector<int>> chosen = Select(s, a);
  if (!chosen) return 1;

  int status = 0;
  for (int index : *chosen) {
    const std::string name = PrintableFromLatin1(ShownName(s.List1.Text(index)));
    s.List1.ListIndex = index;
    CopyResult c = CopyCommand(s, w);
    const std::string reason = c.error.empty() ? "" : ": " + c.error;
    switch (c.outcome) {
      case CopyOutcome::Saved:
        Out("wrote " + c.path + " (" + std::to_string(c.bytes) + " bytes)\n");
        continue;
      case CopyOutcome::Declined:
        Err("skipped " + name + ": " + c.path + " exists (--force overwrites it)");
        break;
      case CopyOutcome::ReadFailed: Err(name + " not copied" + reason); break;
      case CopyOutcome::SaveFailed: Err(name + " not saved" + reason); break;
      case CopyOutcome::Cancelled: Err(name + " not copied: the save was cancelled" + reason); break;
      case CopyOutcome::NothingToDo: Err(name + " not copied: nothing to copy" + reason); break;
    }
    status = 1;
  }
  return status;
}

int Main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    Out(kHelp);
    return 0;
  }
  if (first == "--version") {
    Out(std::string(kSelf) + " " + kVersion + "\n");
    return 0;
  }
  if (first != "dir" && first != "copy") return Usage("unknown command " + first);
  int status = 0;
  std::optional<Arguments> a = Parse(argc, argv, status);
  if (!a) return status;
  return a->command == "dir" ? Dir(*a) : Copy(*a);
}

}  // namespace

}  // namespace vorlip::cli

int main(int argc, char** argv) {
  int status;
  try {
    status = vorlip::cli::Main(argc, argv);
  } catch (const std::exception& e) {
    vorlip::cli::Err(std::string("stopped: ") + e.what());
    status = 1;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("vorlip-cli: cannot write to standard output\n", stderr);
    return status == 0 ? 1 : status;
  }
  return status;
}
