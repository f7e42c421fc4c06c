/*
 * Turns the results of Open and Copy into plain sentences and provides the label that shows them.
 * OpenedText and CopiedText build the whole line, drawing on OpenReasonText and CopyReasonText for
 * causes. An Open result passes through AsSaid before its reason or verdict is asked for, so the
 * two agree.
 */
#include "ui/status_line.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "commands/failure_reasons.h"

namespace vorlip::ui {

namespace {

// Paths are held as bytes in the file system's encoding; decodeName turns them into text.
QString Local(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QString Files(int n) { return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n); }

// An image listed with nothing in its list: no directory was found, as the
// command line says.
OpenResult AsSaid(const State& s, const OpenResult& r) {
  OpenResult said = r;
  if (r.noDirectory && s.List1.ListCount() == 0) said.outcome = OpenOutcome::NoDirectory;
  return said;
}

}  // namespace

QString OpenReasonText(const State& s, const OpenResult& r, const std::vector<Message>& shown) {
  return QString::fromStdString(OpenReason(s, s.Filename, AsSaid(s, r), shown));
}

QString OpenedText(const State& s, const OpenResult& r, const std::vector<Message>& shown) {
  if (r.outcome == OpenOutcome::Cancelled) return {};
  const QString name = QFileInfo(Local(s.Filename)).fileName();
  const int listed = s.List1.ListCount();
  const QString reason = OpenReasonText(s, r, shown);
  // An empty reason gives a line such as "disk.dsk: 5 files listed"; otherwise verdict and reason
  // follow the name, with the count only when something was listed.
  if (reason.isEmpty()) return QStringLiteral("%1: %2 listed").arg(name, Files(listed));
  const QString verdict = QString::fromStdString(OpenVerdict(AsSaid(s, r), listed));
  if (listed > 0) return QStringLiteral("%1: %2: %3 (%4 listed)").arg(name, verdict, reason, Files(listed));
  return QStringLiteral("%1: %2: %3").arg(name, verdict, reason);
}

QString CopyReasonText(const CopyResult& r) {
  switch (r.outcome) {
    case CopyOutcome::Saved:
    case CopyOutcome::AlreadyThere: return {};  // the command line's alone
    case CopyOutcome::ReadFailed: return QString::fromStdString(CopyFailureReason(r.failureKind, r.error));
    case CopyOutcome::Declined: return QStringLiteral("a file of the name is there already");
    case CopyOutcome::Cancelled: return QStringLiteral("the save was cancelled");
    case CopyOutcome::SaveFailed: return Local(r.error);
    case CopyOutcome::NothingToDo: break;
  }
  return QStringLiteral("nothing to copy") + (r.error.empty() ? QString() : QStringLiteral(": ") + Local(r.error));
}

QString CopiedText(const CopyResult& r, const QString& entry) {
  const QFileInfo file(Local(r.path));
  switch (r.outcome) {
    case CopyOutcome::Saved:
      // All five values go into one arg call, so a "%2" inside a file name is not taken for a
      // placeholder. With 1024 bytes, 2 damaged sectors and nothing salvaged, the brackets hold
      // "1024 bytes, 2 damaged sectors as read".
      return QStringLiteral("Saved %1 (%2 bytes%3%4) in %5")
          .arg(file.fileName(), QString::number(r.bytes),
               r.damaged > 0 ? QStringLiteral(", %1 damaged sectors as read").arg(r.damaged) : QString(),
               r.salvaged.empty()
                   ? QString()
                   : QStringLiteral(", %1 sectors not on the image filled with E5").arg(r.salvaged.size()),
               QDir::toNativeSeparators(file.absolutePath()));
    case CopyOutcome::Cancelled: return QStringLiteral("%1 not saved: the save was cancelled").arg(entry);
    case CopyOutcome::Declined:
      return QStringLiteral("%1 not saved: %2 is there already and was kept")
          .arg(entry, QDir::toNativeSeparators(file.absoluteFilePath()));
    default: return QStringLiteral("%1 not saved: %2").arg(entry, CopyReasonText(r));
  }
}

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("StatusLine"));
  setAccessibleName(QStringLiteral("Status"));
  // Names from outside are shown as they are, not read as markup.
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Must follow setTextInteractionFlags, which gives a label with selectable text a click focus
  // policy.
  setFocusPolicy(Qt::NoFocus);
}

void StatusLine::Say(const QString& text) {
  // The temporary byte array lives until fprintf returns, so constData stays valid.
  if (echo_) std::fprintf(stderr, "vorlip: %s\n", text.toLocal8Bit().constData());
  setText(text);
  setToolTip(text);
  setAccessibleDescription(text);
}

}  // namespace vorlip::ui
