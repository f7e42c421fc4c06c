#pragma once
// Writing the gathered file to the PC.
#include <filesystem>
#include <string>

#include "state/state.h"
#include "state/window.h"

namespace vorlip {

enum class SaveOutcome { Written, Declined, Failed };
struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Failed;
  std::string reason;  // why it failed, for the command line
};

// Writes filebuf[0 .. fpb-1] to `path`, asking first when it exists.  Never
// leaves a half-written target: a new file that fails is removed, and an
// existing one is replaced by a temporary file in the same folder only when
// that is complete.
SaveResult SaveAsFile(const State& s, Window& w, const std::filesystem::path& path);

// A name from the image (Latin-1 bytes) as a file name that stays in its
// folder: separators, control characters and ":" become "_", bytes of 128
// and above their Latin-1 characters in UTF-8; "." and ".." become "_".
std::string SafeFileName(const std::string& latin1Name);

}  // namespace vorlip
