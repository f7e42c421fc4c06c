/*
 * Turns what an Open command left in the state and the window into the listing that is printed, as
 * an aligned table or as one JSON object. Rows reads the two list boxes into Row values and then
 * completes them in later passes; PrintPlain and PrintJson only read those rows. Both build their
 * whole output in one string and hand it to Out once at the end. List texts and message boxes are
 * Latin-1 and are converted on the way out, while the image path and the reasons go through
 * ValidUtf8.
 */
#include "cli/listing_output.h"

#include "cli/entry_bytes.h"
#include "cli/print.h"
#include "cli/text.h"
#include "cli/trust_output.h"
#include "commands/failure_reasons.h"
#include "dos/cpm/cpm.h"
#include "dos/dos.h"

namespace vorlip::cli {

const char* OutcomeName(OpenOutcome o) {
  switch (o) {
    case OpenOutcome::Listed: return "listed";
    case OpenOutcome::PartialListing: return "partial_listing";
    case OpenOutcome::Rejected: return "rejected";
    case OpenOutcome::OpenError: return "open_error";
    case OpenOutcome::SilentEnd: return "silent_end";
    case OpenOutcome::Cancelled: return "cancelled";
    case OpenOutcome::NoDirectory: return "no_directory";
  }
  // The switch has no default, so a compiler can warn when an enumerator is added without a name;
  // only a value outside the enumeration gets here.
  return "silent_end";
}

namespace {

// The width is measured with Utf8Length rather than in bytes, so that names with non-ASCII
// characters stay aligned. Text wider than its column comes back whole and pushes the rest of the
// line to the right. Pad("7", 5, true) gives four spaces and then 7.
std::string Pad(const std::string& text, int width, bool right) {
  int n = Utf8Length(text);
  std::string fill(n < width ? static_cast<std::size_t>(width - n) : 0, ' ');
  return right ? fill + text : text + fill;
}

void AppendLatin1Json(std::string& out, const std::string& latin1) {
  AppendJsonString(out, Utf8FromLatin1(latin1));
}

}  // namespace

std::vector<Row> Rows(State& s, const SoundnessMap* known) {
  std::vector<Row> rows;
  const int n = s.List1.ListCount();
  rows.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Row r;
    r.index = i;
    r.text = s.List1.Text(i);
    // An entry's position is split over the two lists: List1 holds the sector and List2 the slot
    // at the same index, so the lists have to stay in step.
    r.sector = s.List1.ItemData(i);
    r.slot = s.List2.ItemData(i);
    r.name = ShownName(r.text);
    // A CP/M user other than 0 is the list text's prefix ("1:"), a column of its own here.
    if (s.cpm) {
      const std::size_t colon = r.name.find(':');
      // A colon at position 1 or 2 ends a user number, so "12:NAME/EXT" becomes NAME/EXT; a colon
      // further on is left as part of the name. `text` keeps the prefix.
      if (colon != std::string::npos && colon <= 2) r.name = r.name.substr(colon + 1);
    }
    rows.push_back(std::move(r));
  }
  // Looked up after the lists are read: the lookup moves the locator fields.
  for (Row& r : rows) {
    r.facts = ListedEntryFacts(s, r.sector, r.slot);
    r.check = CheckListedEntry(s, r.sector, r.slot, known);
  }
  // An entry without facts passes on an unknown size instead of 0, which would look like an empty
  // file.
  for (Row& r : rows)
    r.kind = EntryKind(s, r.index, r.facts ? std::optional<long long>(r.facts->size) : std::nullopt);
  return rows;
}

std::string CpmAttributeText(const EntryFacts& f) {
  return std::string(f.readOnly ? "R" : "-") + (f.system ? "S" : "-") + (f.archived ? "A" : "-");
}

// A visible system file of protection level 6 gives "S-6".
std::string AttributeText(const EntryFacts& f) {
  return std::string(f.system ? "S" : "-") + (f.invisible ? "I" : "-") + std::to_string(f.protection);
}

void PrintPlain(const ConsoleWindow& w, const std::vector<Row>& rows, const std::vector<DamagedSector>& damaged,
                bool allEntries, bool cpm) {
  std::string out;
  if (!w.FileType().empty()) out += PrintableFromLatin1(w.FileType()) + "\n";
  if (w.Summary()) out += PrintableFromLatin1(*w.Summary()) + "\n";
  if (w.Newdos80()) out += "Newdos/80\n";
  int passedOver = 0, hurt = 0;
  for (const Row& r : rows) {
    if (r.check.kind != EntryClass::File) ++passedOver;
    // Only files count as hurt. A damaged record of another class is left out of this count,
    // though its row still gets the "!" when all entries are shown.
    if (r.check.kind == EntryClass::File && r.check.damaged > 0) ++hurt;
  }
  // With every row shown nothing is passed over; the zero also drops the closing line and lets the
  // table appear for a disk that holds no files.
  if (allEntries) passedOver = 0;
  // The heading is printed only when at least one row will follow it: five rows with all five
  // passed over give no table.
  if (rows.size() > static_cast<std::size_t>(passedOver)) {
    out += cpm ? "Index  User  Name          Records      Size  Attr  Kind\n"
               : "Index  Name          Sector  Slot  Records      Size  Attr  Kind\n";
    for (const Row& r : rows) {
      if (!allEntries && r.check.kind != EntryClass::File) continue;
      out += Pad(std::to_string(r.index), 5, true) + "  ";
      // A negative user number means that none is known and is shown as "-", as are missing facts.
      if (cpm) out += Pad(r.facts && r.facts->user >= 0 ? std::to_string(r.facts->user) : "-", 4, true) + "  ";
      out += Pad(PrintableFromLatin1(r.name), 12, false) + "  ";
      if (!cpm) {
        out += Pad(std::to_string(r.sector), 6, true) + "  ";
        out += Pad(std::to_string(r.slot), 4, true) + "  ";
      }
      out += Pad(r.facts ? std::to_string(r.facts->records) : "?", 7, true) + "  ";
      out += Pad(r.facts ? std::to_string(r.facts->size) : "?", 8, true) + "  ";
      const std::string attributes = r.facts ? (cpm ? CpmAttributeText(*r.facts) : AttributeText(*r.facts)) : "?";
      // The column has room for three attribute characters and the damage mark, as in "SI6!".
      out += Pad(attributes + (r.check.damaged > 0 ? "!" : ""), 4, false) + "  ";
      out += std::string(r.kind ? KindName(*r.kind) : "?") + "\n";
    }
  }
  if (passedOver > 0) out += PassedOverLine(passedOver, "shows") + "\n";
  // Damage outside the files is reported too, with a count of 0 files.
  if (!damaged.empty() || hurt > 0) out += DamagedLine(hurt, damaged.size()) + "\n";
  Out(out);
}

void AppendOpenError(std::string& out, const State& s, const std::string& image, const OpenResult& r,
                     const std::vector<Message>& messages) {
  const bool failed = r.outcome == OpenOutcome::SilentEnd || r.outcome == OpenOutcome::OpenError;
  // A partial listing and a cancelled command are not among these outcomes, so their "error" is
  // null.
  const bool unlisted = failed || r.outcome == OpenOutcome::Rejected || r.outcome == OpenOutcome::NoDirectory;
  const std::string reason = unlisted ? OpenReason(s, image, r, messages) : "";
  out += ", \"error\": ";
  if (reason.empty())
    out += "null";
  else
    AppendJsonString(out, ValidUtf8(reason));
  out += ", \"detail\": ";
  // Narrower than "error": a rejected image or one without a directory has a null "detail" even if
  // r.error holds text.
  if (failed && !r.error.empty())
    AppendJsonString(out, ValidUtf8(r.error));
  else
    out += "null";
}

void PrintJson(const State& s, const std::string& image, const ConsoleWindow& w, const std::vector<Row>& rows,
               const OpenResult& r, const std::vector<DamagedSector>& damaged, bool verbose) {
  const bool listed = r.outcome == OpenOutcome::Listed || r.outcome == OpenOutcome::PartialListing;
  std::string out = "{\"image\": ";
  AppendJsonString(out, ValidUtf8(image));
  out += ", \"type\": ";
  // The type the window shows comes first; the recognised container is the fallback for a disk
  // that was not listed under a type.
  if (!w.FileType().empty())
    AppendLatin1Json(out, w.FileType());
  else if (s.recognised.Known())
    AppendLatin1Json(out, s.recognised.type);
  else
    out += "null";
  out += ", \"summary\": ";
  if (w.Summary())
    AppendLatin1Json(out, *w.Summary());
  else
    out += "null";
  out += w.Newdos80() ? ", \"newdos80\": true" : ", \"newdos80\": false";
  out += ", \"entry_size\": ";
  out += !listed ? "null" : s.dir48flag == 1 ? "48" : "32";
  // The parameters are put in as they are, without quotes, so Json() has to return a complete JSON
  // value. Other disks lack both keys.
  if (s.cpm) out += ", \"layout\": \"cpm\", \"parameters\": " + s.cpm->Parameters().Json();
  out += ", \"entries\": [";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (i) out += ", ";
    out += "{\"index\": " + std::to_string(row.index) + ", \"text\": ";
    AppendLatin1Json(out, row.text);
    out += ", \"name\": ";
    AppendLatin1Json(out, row.name);
    out += ", \"sector\": " + std::to_string(row.sector) + ", \"slot\": " + std::to_string(row.slot);
    if (row.facts) {
      const EntryFacts& f = *row.facts;
      out += ", \"records\": " + std::to_string(f.records) + ", \"size\": " + std::to_string(f.size);
      out += std::string(", \"system\": ") + (f.system ? "true" : "false");
      out += std::string(", \"invisible\": ") + (f.invisible ? "true" : "false");
      out += ", \"protection\": " + std::to_string(f.protection);
      if (s.cpm) {
        out += ", \"user\": " + (f.user >= 0 ? std::to_string(f.user) : std::string("null"));
        out += std::string(", \"read_only\": ") + (f.readOnly ? "true" : "false");
        out += std::string(", \"archived\": ") + (f.archived ? "true" : "false");
      }
    } else {
      // The five common keys stay present as null, so a reader can rely on them. The three CP/M
      // keys are absent from such a row, even on a CP/M disk.
      out += ", \"records\": null, \"size\": null, \"system\": null, \"invisible\": null, \"protection\": null";
    }
    // Kind and class names are written without escaping, so they must not contain quotes or
    // backslashes.
    out += row.kind ? std::string(", \"kind\": \"") + KindName(*row.kind) + "\"" : ", \"kind\": null";
    out += ", \"entry\": \"";
    out += EntryClassName(row.check.kind);
    out += "\", \"damaged\": " + std::to_string(row.check.damaged) + "}";
  }
  out += "], \"damaged\": " + DamagedJson(damaged);
  out += ", \"reading\": ";
  AppendJsonString(out, r.reading);
  // What is known of a disk no reading listed, its container recognised.
  if (s.recognised.Known()) {
    const RecognisedDisk& d = s.recognised;
    out += ", \"shape\": {\"tracks\": " + std::to_string(d.tracks) + ", \"sides\": " + std::to_string(d.sides) +
           ", \"sector_size\": " + (d.sectorSize > 0 ? std::to_string(d.sectorSize) : "null") + "}";
  }
  if (verbose) {
    out += ", \"changes\": [";
    for (std::size_t i = 0; i < r.changes.size(); ++i) {
      if (i) out += ", ";
      AppendJsonString(out, r.changes[i]);
    }
    out += "]";
  }
  out += ", \"messages\": [";
  for (std::size_t i = 0; i < w.Messages().size(); ++i) {
    const Message& m = w.Messages()[i];
    if (i) out += ", ";
    out += "{\"title\": ";
    AppendLatin1Json(out, m.title);
    out += ", \"text\": ";
    AppendLatin1Json(out, MessageTextLines(m));
    out += "}";
  }
  out += "], \"outcome\": \"";
  out += OutcomeName(r.outcome);
  out += "\"";
  // The appended text begins with a comma, so it has to follow a finished member and come before
  // the closing brace.
  AppendOpenError(out, s, image, r, w.Messages());
  out += "}\n";
  Out(out);
}

}  // namespace vorlip::cli
