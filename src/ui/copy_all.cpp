/*
 * Copies entries by running the Copy command once for each row, with a RelayWindow giving the
 * answers a user would give. CopyAllWithProgress wraps CopyAllInto and feeds its dialog from the
 * progress callback. CopyAllInto settles the names in a first pass, then calls CopyEntryInto row
 * by row with one shared set of claims and written files. All of it works on the selection and
 * lists of the one State, so the lists must not change while copies run.
 */
#include "ui/copy_all.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>

#include "commands/name_claims.h"
#include "commands/save_file.h"
#include "dos/dos.h"
#include "ui/relay_window.h"
#include "ui/status_line.h"

namespace vorlip::ui {

namespace {

std::string Encoded(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// The entry's own save name in `form`, or empty when its entry cannot be read.
std::string OwnName(State& s, int row, SaveForm form) {
  std::optional<EntryFacts> facts = ListedEntryFacts(s, s.List1.ItemData(row), s.List2.ItemData(row));
  return facts ? SaveNameFor(form, SaveNameOf(*facts)) : std::string();
}

}  // namespace

EntryCopy CopyEntryInto(State& s, Window& w, int row, const QString& folder, SaveForm form,
                        const std::string& saveName, WrittenFiles* written, NameClaims* claims,
                        const std::string& ownName) {
  EntryCopy out;
  out.entry = Latin1(ShownName(s.List1.Text(row)));
  RelayWindow relay(w);
  relay.AnswerSaveWith(Encoded(QDir(folder).filePath(QStringLiteral("_"))));
  relay.AnswerQuestionsWith(Answer::No);  // a file already there is kept
  CopyOptions options;
  ApplySaveForm(form, options);
  // A name from the caller wins. Without one, every form but AsOnDisk uses the entry's own name;
  // if that cannot be read either, options.saveName stays unset and the command still runs.
  if (!saveName.empty()) {
    options.saveName = saveName;
  } else if (form != SaveForm::AsOnDisk) {
    if (const std::string own = OwnName(s, row, form); !own.empty()) options.saveName = own;
  }
  options.written = written;
  // A substitute name is drawn from the same claims as the first pass, so the names already
  // settled there count as taken.
  if (claims) options.otherName = [claims, ownName] { return claims->Claim(ownName, true); };
  const int selected = s.List1.ListIndex;
  // The Copy command finds its entry by the selection, so the row is selected for the call and the
  // earlier selection put back after it.
  s.List1.ListIndex = row;
  out.result = CopyCommand(s, relay, options);
  s.List1.ListIndex = selected;
  // Filled for a declined copy as well as for a failed one.
  if (out.result.outcome != CopyOutcome::Saved) out.why = CopyReasonText(out.result);
  return out;
}

// With 10 listed, 6 copied, 1 kept, 1 failure and a cancel, the text reads "6 copied, 1 kept
// (already in the folder), 1 failed, 2 not tried (cancelled): " and then the failure; 2 is 10 - 6
// - 1 - 1.
QString CopyAllReport::Summary() const {
  QString text = QStringLiteral("%1 copied").arg(copied);
  if (kept) text += QStringLiteral(", %1 kept (already in the folder)").arg(kept);
  text += QStringLiteral(", %1 failed").arg(failures.size());
  if (cancelled)
    text += QStringLiteral(", %1 not tried (cancelled)").arg(listed - copied - kept - int(failures.size()));
  if (!failures.isEmpty()) text += QStringLiteral(": ") + failures.join(QStringLiteral("; "));
  return text;
}

CopyAllReport CopyAllInto(State& s, Window& w, const QString& folder, SaveForm form,
                          const std::function<bool(int done, int total)>& progress) {
  CopyAllReport report;
  report.folder = folder;
  report.listed = s.List1.ListCount();
  // Every save name is settled first, as the command line settles them: the
  // first entry of a name keeps it, later ones are numbered.
  NameClaims claims;
  WrittenFiles written;
  std::vector<std::string> own(std::size_t(report.listed)), names(std::size_t(report.listed));
  for (int row = 0; row < report.listed; ++row) {
    own[std::size_t(row)] = OwnName(s, row, form);
    // A row whose entry cannot be read claims nothing and keeps an empty name. It is still tried
    // in the second pass, so that it is counted and its reason reported.
    if (!own[std::size_t(row)].empty()) names[std::size_t(row)] = claims.Claim(own[std::size_t(row)], true);
  }
  for (int row = 0; row < report.listed; ++row) {
    // `row` counts the entries tried so far, whatever their outcome. Three entries report 0, 1 and
    // 2 here, and 3 after the loop unless the run was cancelled.
    if (progress && !progress(row, report.listed)) {
      report.cancelled = true;
      break;
    }
    const EntryCopy copy =
        CopyEntryInto(s, w, row, folder, form, names[std::size_t(row)], &written, &claims, own[std::size_t(row)]);
    switch (copy.result.outcome) {
      case CopyOutcome::Saved: ++report.copied; break;
      case CopyOutcome::Declined: ++report.kept; break;
      default: report.failures << copy.entry + QStringLiteral(": ") + copy.why; break;
    }
  }
  if (progress && !report.cancelled) progress(report.listed, report.listed);
  return report;
}

CopyAllReport CopyAllWithProgress(State& s, Window& w, const QString& folder, SaveForm form, QWidget* parent) {
  QProgressDialog dialog(QStringLiteral("Copying the files into %1").arg(QDir::toNativeSeparators(folder)),
                         QStringLiteral("Cancel"), 0, s.List1.ListCount(), parent);
  dialog.setObjectName(QStringLiteral("CopyAllProgress"));
  dialog.setWindowTitle(QStringLiteral("Copy All Files"));
  // For a modal dialog setValue() also processes pending events, which is how a click on Cancel
  // arrives during the loop.
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(500);
  // Otherwise the dialog would reset and hide itself on reaching the maximum; here close() below
  // ends it.
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  CopyAllReport report = CopyAllInto(s, w, folder, form, [&dialog](int done, int total) {
    dialog.setMaximum(total);
    dialog.setValue(done);  // shows the dialog once half a second has passed, and lets Cancel through
    return !dialog.wasCanceled();
  });
  dialog.close();
  return report;
}

}  // namespace vorlip::ui
