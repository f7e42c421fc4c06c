#pragma once
// Operands that name archives or images inside them: `dir ARCHIVE`,
// `dir ARCHIVE/INNER`, `copy ARCHIVE/INNER ...`, and the images an
// archive gives `extract`.
#include <filesystem>
#include <string>
#include <vector>

#include "archives/archives.h"
#include "state/state.h"

namespace vorlip::cli {

// Members of an archive not read for one reason: how many, the reason in
// plain words (as said of several: "use a compression method this build
// does not read (imploded)") and the first of them.
struct RefusedKind {
  int count = 0;
  std::string reason;  // of one member, as the archive reader gives it
  std::string words;   // of them all
  std::string first;   // ARCHIVE/NAME
};

// What an operand of dir or copy names.
struct ArchiveOperand {
  bool archive = false;              // it names an archive or an image inside one
  std::string open;                  // the name to open (ARCHIVE/INNER), its bytes given to the state
  std::vector<std::string> several;  // the archive holds these images and names none of them
  std::string problem;               // why nothing can be opened; "" when `open` or `several` says what
  bool noImage = false;              // the problem: the archive holds no disk image (of that name)
  std::vector<RefusedKind> notRead;  // the members not read, by reason
};

// Looks at `operand`: a plain image file is opened for the Open command
// (in `s`) and gives archive = false, as no file does.  Members the archive
// refuses are reported on standard error, one line per reason (the run
// goes on).
ArchiveOperand ResolveArchiveOperand(const std::string& operand, State& s);

// One image of an archive for extract, or a problem with the archive or a
// member of it.
struct ArchiveInput {
  std::string shown;    // ARCHIVE/INNER, or ARCHIVE for a problem with the whole
  ArchiveImage image;   // position < 0: a problem
  std::string refusal;  // why it is not read
};

// The inputs an archive file gives extract.  `found`: met under a folder
// of -r, where an archive that holds no disk image (nor anything refused)
// is passed over as any other file is.
std::vector<ArchiveInput> ArchiveInputs(const std::string& archive, bool found);

}  // namespace vorlip::cli
