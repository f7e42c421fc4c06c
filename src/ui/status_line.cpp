#include "ui/status_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace vorlip::ui {

namespace {

QString Local(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Until the core gives its plain words: the failure text as it stands.
std::string OpenReason(const State&, const std::string&, const OpenResult& r, const std::vector<Message>& shown) {
  if (r.outcome == OpenOutcome::Listed || r.outcome == OpenOutcome::Cancelled) return "";
  if (!r.error.empty()) return r.error;
  return shown.empty() ? "the analysis stopped" : shown.front().text;
}
std::string CopyReason(const CopyResult& r) { return r.error; }

QString Files(int n) { return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n); }

}  // namespace

QString OpenReasonText(const State& s, const OpenResult& r, const std::vector<Message>& shown) {
  return QString::fromStdString(OpenReason(s, s.Filename, r, shown));
}

QString OpenedText(const State& s, const OpenResult& r, const std::vector<Message>& shown) {
  if (r.outcome == OpenOutcome::Cancelled) return {};
  const QString name = QFileInfo(Local(s.Filename)).fileName();
  const int listed = s.List1.ListCount();
  const QString reason = OpenReasonText(s, r, shown);
  if (reason.isEmpty()) return QStringLiteral("%1: %2 listed").arg(name, Files(listed));
  if (listed > 0) return QStringLiteral("%1: %2 listed; the listing stopped: %3").arg(name, Files(listed), reason);
  return QStringLiteral("%1: not listed: %2").arg(name, reason);
}

QString CopyReasonText(const CopyResult& r) {
  return QString::fromStdString(CopyReason(r));
}

QString CopiedText(const CopyResult& r, const QString& entry) {
  const QFileInfo file(Local(r.path));
  switch (r.outcome) {
    case CopyOutcome::Saved:
      return QStringLiteral("Saved %1 (%2 bytes) in %3")
          .arg(file.fileName(), QString::number(r.bytes), QDir::toNativeSeparators(file.absolutePath()));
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
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setFocusPolicy(Qt::NoFocus);
}

void StatusLine::Say(const QString& text) {
  setText(text);
  setToolTip(text);
  setAccessibleDescription(text);
}

}  // namespace vorlip::ui
