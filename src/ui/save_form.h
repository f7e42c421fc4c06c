#pragma once
// How the window's copies are written (Disk -> Save As, remembered): as on
// the disk (whole sectors, the name as the directory gives it), at the exact
// size the entry gives, or as text (a BASIC program as its listing, text
// with LF line ends, anything else at its exact size), the same choices as
// the command line's --exact and --text.  The Copy button, Copy All and a
// drag out of the list all follow it; the two readable forms save an entry
// without an extension without a trailing point.
#include <string>

#include "commands/commands.h"

namespace vorlip::ui {

enum class SaveForm { AsOnDisk, ExactSize, AsText };

SaveForm RememberedSaveForm();
void RememberSaveForm(SaveForm form);

// The Copy command's options for `form`, the file saved as `name` (the
// entry's own safe name).  AsOnDisk leaves the options alone.
void ApplySaveForm(SaveForm form, CopyOptions& options);

// The name a file of `form` is saved under: `own` (the entry's safe name),
// without its trailing point in the readable forms.
std::string SaveNameFor(SaveForm form, const std::string& own);

// " (exact size)", " (as text)" or "" for the status line.
const char* SaveFormNote(SaveForm form);

}  // namespace vorlip::ui
