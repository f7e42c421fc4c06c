#pragma once
// What `dir` prints: the listed entries with their record counts, sizes and
// attributes, as plain rows or as one JSON object.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/console_window.h"
#include "commands/commands.h"
#include "content/content.h"
#include "dos/entry_class.h"
#include "image/image.h"
#include "state/state.h"

namespace vorlip::cli {

// One listed entry.
struct Row {
  int index = 0;
  std::string text;  // the list text, Latin-1
  std::int32_t sector = 0;
  std::int32_t slot = 0;
  std::optional<EntryFacts> facts;  // empty when the entry cannot be read
  std::optional<FileKind> kind;     // what the file holds; empty when its data cannot be read
  EntryCheck check;                 // what the record is, and its damaged sectors
  std::string name;                 // the name as the listing shows it (NAME/EXT), Latin-1
};

// The outcome as the JSON reports name it.
const char* OutcomeName(OpenOutcome o);

// The rows of the current listing, what the entries say of their files
// and what the files hold included.  The damaged sectors of each entry are
// taken from `known` where it holds them.
std::vector<Row> Rows(State& s, const SoundnessMap* known = nullptr);

// The type, the summary line, Newdos/80 and a table of the rows of files
// (of every row with `allEntries`), then how many other records were passed
// over and, when the disk has damaged sectors, how many files hold them.
// A CP/M disk (`cpm`) has a User column and the attributes R, S, A.
void PrintPlain(const ConsoleWindow& w, const std::vector<Row>& rows, const std::vector<DamagedSector>& damaged,
                bool allEntries, bool cpm = false);

// The attributes as a row shows them: S (system) or -, I (invisible) or -,
// the protection level.
std::string AttributeText(const EntryFacts& f);
// On a CP/M disk: R (read-only), S (system), A (archive), or - for each.
std::string CpmAttributeText(const EntryFacts& f);

// The same with the image, the message boxes and the outcome, as one JSON
// object on one line; "entry_size" names the directory layout read (32 or
// 48), null when no directory was listed; "error" says in plain words why
// the image was not listed, "detail" is the core's own text of it.
// `verbose`: also the rules of the reading that changed something.
// Every row says what its record is ("entry") and how many damaged sectors
// it holds; "damaged" lists the damaged sectors of the whole disk.
void PrintJson(const State& s, const std::string& image, const ConsoleWindow& w, const std::vector<Row>& rows,
               const OpenResult& r, const std::vector<DamagedSector>& damaged, bool verbose = false);

// Appends ', "error": ..., "detail": ...' for the Open command of `image`:
// the plain reason when the image was not listed (null when it was), the
// core's text of a failure or of why the file was not opened (else null).
void AppendOpenError(std::string& out, const State& s, const std::string& image, const OpenResult& r,
                     const std::vector<Message>& messages);

}  // namespace vorlip::cli
