#include "cli/dir_command.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/archive_operands.h"
#include "cli/console_window.h"
#include "cli/image_inputs.h"
#include "cli/listing_output.h"
#include "cli/open_report.h"
#include "cli/print.h"
#include "cli/trust_output.h"
#include "cli/text.h"
#include "commands/commands.h"
#include "state/file_path.h"

namespace vorlip::cli {

namespace {

// -v: the reading that listed the disk and what its rules changed.
void ReportReading(const std::string& image, const OpenResult& r) {
  std::string line = image + ": " + r.reading + " reading";
  for (std::size_t i = 0; i < r.changes.size(); ++i) line += (i ? ", " : "; rules that changed something: ") + r.changes[i];
  Err(line);
}

// The members of an archive not read, by reason, for its JSON object.
void AppendNotRead(std::string& out, const std::vector<RefusedKind>& kinds) {
  out += ", \"not_read\": [";
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (i) out += ", ";
    out += "{\"count\": " + std::to_string(kinds[i].count) + ", \"reason\": ";
    AppendJsonString(out, ValidUtf8(kinds[i].count == 1 ? kinds[i].reason : kinds[i].words));
    out += ", \"first\": ";
    AppendJsonString(out, ValidUtf8(kinds[i].first));
    out += "}";
  }
  out += "]";
}

// An operand that opened no image, as dir --json reports an image: its
// outcome (no_image: an archive without one) and why.
void PrintProblemJson(const std::string& image, const ArchiveOperand& archived) {
  std::string out = "{\"image\": ";
  AppendJsonString(out, ValidUtf8(image));
  out += ", \"type\": null, \"summary\": null, \"newdos80\": false, \"entry_size\": null, \"entries\": [], "
         "\"damaged\": [], \"reading\": null, \"messages\": [], \"outcome\": \"";
  out += archived.noImage ? "no_image" : "open_error";
  out += "\", \"error\": ";
  AppendJsonString(out, ValidUtf8(archived.problem));
  out += ", \"detail\": null";
  AppendNotRead(out, archived.notRead);
  Out(out + "}\n");
}

// An archive that names none of its several images: which they are.
void PrintArchiveImages(const Arguments& a, const std::string& archive, const ArchiveOperand& archived) {
  const std::vector<std::string>& images = archived.several;
  if (a.json) {
    std::string out = "{\"archive\": ";
    AppendJsonString(out, ValidUtf8(archive));
    out += ", \"images\": [";
    for (std::size_t i = 0; i < images.size(); ++i) {
      if (i) out += ", ";
      AppendJsonString(out, ValidUtf8(images[i]));
    }
    out += "]";
    AppendNotRead(out, archived.notRead);
    Out(out + "}\n");
    return;
  }
  Out(PrintableFromUtf8(archive) + " holds " + std::to_string(images.size()) + " disk images:\n");
  for (const std::string& image : images) Out("  " + PrintableFromUtf8(image) + "\n");
}

// An input not taken as an image (a folder that cannot be read, an archive
// found under one that cannot): the JSON of an image that did not open.
std::string RefusedJson(const Input& in) {
  std::string out = "{\"image\": ";
  AppendJsonString(out, ValidUtf8(in.path));
  out += ", \"type\": null, \"summary\": null, \"newdos80\": false, \"entry_size\": null, \"entries\": [], "
         "\"damaged\": [], \"reading\": null, \"messages\": [], \"outcome\": \"open_error\", \"error\": ";
  AppendJsonString(out, ValidUtf8(in.refusal));
  return out + ", \"detail\": null}\n";
}

// The operands, a folder under -r standing for the images under it, as
// find and extract take them; every other operand as it was given.
std::vector<Input> DirInputs(const Arguments& a, bool& expanded) {
  std::vector<Input> inputs;
  expanded = false;
  for (const std::string& operand : a.operands) {
    std::error_code ec;
    if (a.recursive && std::filesystem::is_directory(PathFromText(operand), ec)) {
      for (Input& in : ImageInputs({operand}, true)) inputs.push_back(std::move(in));
      expanded = true;
    } else {
      inputs.push_back({operand, ""});
    }
  }
  return inputs;
}

}  // namespace

int Dir(const Arguments& a) {
  bool expanded = false;
  const std::vector<Input> inputs = DirInputs(a, expanded);
  // Each listing under its image's name when there are several, or the
  // images were found under a folder.
  const bool headed = (inputs.size() > 1 || expanded) && !a.json;
  bool shown = false;  // a listing was printed: the next one follows an empty line
  auto header = [&](const std::string& image) {
    if (!headed) return;
    Out((shown ? "\n" : "") + PrintableFromUtf8(image) + ":\n");
    shown = true;
  };
  int status = 0;
  for (const Input& in : inputs) {
    const std::string& image = in.path;
    if (!in.refusal.empty()) {
      if (a.json) Out(RefusedJson(in));
      std::fflush(stdout);
      Err(PrintableFromUtf8(image) + ": not opened: " + in.refusal);
      status = 1;
      continue;
    }
    State s;
    const ArchiveOperand archived = ResolveArchiveOperand(image, s);
    if (!archived.problem.empty()) {
      if (a.json) PrintProblemJson(image, archived);
      std::fflush(stdout);
      Err(PrintableFromUtf8(image) + ": not opened: " + archived.problem);
      status = 1;
      continue;
    }
    if (!archived.several.empty()) {
      if (!a.quiet) header(image);
      if (!a.quiet || a.json) PrintArchiveImages(a, image, archived);
      continue;
    }
    ConsoleWindow w(archived.archive ? archived.open : image, ".", false, false);
    OpenResult r = OpenCommand(s, w);
    ReportNoDirectory(r, a.allEntries);
    // The damaged sectors of a disk that was listed (a geometry was read),
    // each sector's CRCs worked out once.
    SoundnessMap soundness;
    const bool geometry = WasListed(r) || r.outcome == OpenOutcome::NoDirectory;
    const std::vector<DamagedSector> damaged = geometry ? DamagedSectors(s, &soundness) : std::vector<DamagedSector>{};
    const std::vector<Row> rows = Rows(s, &soundness);
    if (a.json) {
      PrintJson(s, image, w, rows, r, damaged, a.verbose);
    } else if (!a.quiet) {
      // An image with nothing to show (not opened, no container) has its
      // line on standard error alone.
      if (!w.FileType().empty() || w.Summary() || !rows.empty()) {
        header(image);
        PrintPlain(w, rows, damaged, a.allEntries, static_cast<bool>(s.cpm));
      }
    }
    // What it says on standard error follows its listing.
    std::fflush(stdout);
    if (a.verbose && !a.json) ReportReading(PrintableFromUtf8(image), r);
    ReportOpen(s, image, r, w);
    // Listed fully or in part, also when a run-time failure cut the listing
    // short: what it lists, copy copies.
    if (!WasListed(r) && s.List1.ListCount() == 0) status = 1;
    if (a.strict && !damaged.empty()) status = 1;
    if (r.outcome == OpenOutcome::NoDirectory) status = 1;
  }
  return status;
}

}  // namespace vorlip::cli
