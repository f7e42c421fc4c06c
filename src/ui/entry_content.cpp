#include "ui/entry_content.h"

#include <QStringList>

#include "commands/commands.h"
#include "commands/failure_reasons.h"
#include "commands/held_window.h"
#include "content/content.h"
#include "dos/dos.h"

namespace vorlip::ui {

namespace {

QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

QString KindText(FileKind kind) {
  switch (kind) {
    case FileKind::Empty: return QStringLiteral("empty");
    case FileKind::Basic: return QStringLiteral("BASIC program");
    case FileKind::LoadModule: return QStringLiteral("load module");
    case FileKind::Text: return QStringLiteral("text");
    // Leaves for the return below, which also covers a value outside the enum. Without a default,
    // compilers can warn when a new kind has no case.
    case FileKind::Binary: break;
  }
  return QStringLiteral("binary");
}

QString Attributes(const EntryFacts& f) {
  QStringList a;
  if (f.user >= 0) {
    // A CP/M file: read-only, system, archive.
    if (f.readOnly) a << QStringLiteral("read-only");
    if (f.system) a << QStringLiteral("system");
    if (f.archived) a << QStringLiteral("archive");
    return a.isEmpty() ? QStringLiteral("none") : a.join(QStringLiteral(", "));
  }
  if (f.system) a << QStringLiteral("system");
  if (f.invisible) a << QStringLiteral("invisible");
  a << QStringLiteral("protection %1").arg(f.protection);
  return a.join(QStringLiteral(", "));
}

}  // namespace

EntryView ViewEntry(State& s, int row) {
  EntryView view;
  if (row < 0 || row >= s.List1.ListCount()) return view;
  view.valid = true;
  view.name = Latin1(ShownName(s.List1.Text(row)));
  std::optional<EntryFacts> facts = ListedEntryFacts(s, s.List1.ItemData(row), s.List2.ItemData(row));
  // The extraction as the Copy command runs it, its message held back: the
  // reason goes into the pane instead.
  HeldWindow quiet;
  std::vector<std::uint8_t> gathered;
  int damaged = 0;
  // What can be read is shown: a sector that is not on the image is shown
  // filled, and marked in the facts.
  std::vector<int32> missing;
  try {
    // The extraction finds the entry by the selection, as the Copy command's does.
    s.List1.ListIndex = row;
    s.secnum = s.List1.ItemData(row);
    if (s.secnum < s.dirstartsec || s.secnum > s.direndsec) Fail("the entry lies outside the directory");
    s.salvage.on = true;
    CopyFileData(s, quiet);
    s.salvage.on = false;
    missing = s.salvage.filled;
    damaged = s.unsoundcopied;
    const auto count = static_cast<std::size_t>(s.fpb);
    if (count) {
      const std::uint8_t* at = s.filebuf.range(0, count);
      gathered.assign(at, at + count);
    }
  } catch (const RunTimeFailure& failure) {
    s.salvage.on = false;
    view.reason = QString::fromStdString(CopyFailureReason(failure.kind(), failure.what()));
  }
  long long size = static_cast<long long>(gathered.size());
  if (facts) {
    size = facts->size;
    gathered.resize(ExactLength(gathered.size(), size));
  }
  view.bytes = gathered;
  view.textName = view.name;
  view.textName.replace(QLatin1Char('/'), QLatin1Char('_'));
  view.textName += QStringLiteral(".txt");
  const FileBytes bytes(view.bytes.data(), view.bytes.size());
  FileKind kind = KindOfBytes(bytes);
  // The programs of the CP/M family are not read yet: binary, shown as hex.
  const bool unread = s.cpm && (kind == FileKind::Basic || kind == FileKind::LoadModule);
  if (unread) kind = FileKind::Binary;
  const Readable readable = ReadableForm(bytes, unread ? ViewForm::Hex : ViewForm::Auto);
  QStringList parts;
  parts << QStringLiteral("Kind: %1").arg(KindText(kind));
  parts << QStringLiteral("Size: %1 bytes").arg(size);
  if (facts) {
    if (facts->user >= 0) parts << QStringLiteral("User: %1").arg(facts->user);
    parts << QStringLiteral("Records: %1").arg(facts->records);
    parts << QStringLiteral("Attributes: %1").arg(Attributes(*facts));
  }
  // Sectors whose CRC or error flag says they were not read back whole: shown
  // as read.
  if (damaged > 0) parts << QStringLiteral("Damaged sectors: %1 (shown as read)").arg(damaged);
  if (!missing.empty()) {
    QStringList numbers;
    for (const int32 sector : missing) numbers << QString::number(sector);
    parts << QStringLiteral("Missing sectors: %1 (shown as E5 bytes)").arg(numbers.join(QStringLiteral(", ")));
    const QString notThere = QStringLiteral("not on the disk image: sector%1 %2; a copy fails, Save what can be read "
                                            "writes the rest")
                                 .arg(missing.size() == 1 ? QString() : QStringLiteral("s"), numbers.join(QStringLiteral(", ")));
    view.reason = view.reason.isEmpty() ? notThere : notThere + QStringLiteral("; ") + view.reason;
  }
  view.facts = parts.join(QStringLiteral("    "));
  view.hex = QString::fromStdString(HexDump(bytes));
  view.text = QString::fromStdString(ReadableForm(bytes, ViewForm::Text).text);
  view.readable = QString::fromStdString(readable.text);
  if (!readable.error.empty()) {
    const QString stopped = QStringLiteral("read in part: ") + QString::fromStdString(readable.error);
    view.reason = view.reason.isEmpty() ? stopped : view.reason + QStringLiteral("; ") + stopped;
  }
  return view;
}

}  // namespace vorlip::ui
