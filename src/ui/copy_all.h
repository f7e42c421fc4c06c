#pragma once
// Copying listed entries into one folder without a dialog for each: every
// entry through the Copy command's own save, under the names the command
// line gives (a later entry of a name already taken is saved as
// NAME~2.EXT), a file already in the folder kept.  Copy All goes through
// every entry with a progress dialog; the drag out of the list copies one
// entry into a folder of its own.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "ui/save_form.h"

class QWidget;

namespace vorlip {
class NameClaims;
}

namespace vorlip::ui {

struct EntryCopy {
  CopyResult result;
  QString entry;  // NAME/EXT as the list shows it
  QString why;    // not saved: why, in plain words
};

// Copies List1's entry at `row` into `folder` in `form`, under `saveName`
// (the entry's own name for the form when empty).  Message boxes are not
// shown; the selection is left as it was.
EntryCopy CopyEntryInto(State& s, Window& w, int row, const QString& folder, SaveForm form,
                        const std::string& saveName = {}, WrittenFiles* written = nullptr,
                        NameClaims* claims = nullptr, const std::string& ownName = {});

struct CopyAllReport {
  int listed = 0;
  int copied = 0;
  int kept = 0;  // a file of the name was there already
  bool cancelled = false;
  QStringList failures;  // "NAME/EXT: why"
  QString folder;
  QString Summary() const;  // "77 copied, 2 failed: ..."
};

// Every entry of List1 into `folder`.  `progress` (when given) is told the
// count done before each entry and returns false to stop.
CopyAllReport CopyAllInto(State& s, Window& w, const QString& folder, SaveForm form,
                          const std::function<bool(int done, int total)>& progress = {});

// The same with a progress dialog on `parent` that shows once the copies
// take longer than half a second, and stops them on Cancel.
CopyAllReport CopyAllWithProgress(State& s, Window& w, const QString& folder, SaveForm form, QWidget* parent);

}  // namespace vorlip::ui
