#include "ui/entry_content.h"

#include <QStringList>

#include "commands/commands.h"
#include "commands/held_window.h"
#include "dos/dos.h"
#include "ui/status_line.h"

namespace vorlip::ui {

namespace {

QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// Sixteen bytes a line: offset, the bytes in two groups of eight, and
// the printable ones between bars.
QString HexDump(const std::vector<std::uint8_t>& bytes) {
  QString out;
  for (std::size_t at = 0; at < bytes.size(); at += 16) {
    QString line = QStringLiteral("%1  ").arg(qulonglong(at), 8, 16, QLatin1Char('0'));
    QString chars;
    for (std::size_t i = 0; i < 16; ++i) {
      if (at + i < bytes.size()) {
        const std::uint8_t b = bytes[at + i];
        line += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0'));
        chars += (b >= 0x20 && b < 0x7F) ? QChar(b) : QChar('.');
      } else {
        line += QStringLiteral("   ");
      }
      if (i == 7) line += QLatin1Char(' ');
    }
    out += line + QStringLiteral(" |") + chars + QStringLiteral("|\n");
  }
  return out + QStringLiteral("%1\n").arg(qulonglong(bytes.size()), 8, 16, QLatin1Char('0'));
}

QString Attributes(const EntryFacts& f) {
  QStringList a;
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
  const int selected = s.List1.ListIndex;
  try {
    s.secnum = s.List1.ItemData(row);
    if (s.secnum < s.dirstartsec || s.secnum > s.direndsec) Fail("the entry lies outside the directory");
    CopyFileData(s, quiet);
    const auto count = static_cast<std::size_t>(s.fpb);
    if (count) {
      const std::uint8_t* at = s.filebuf.range(0, count);
      gathered.assign(at, at + count);
    }
  } catch (const RunTimeFailure& failure) {
    CopyResult failed;
    failed.outcome = CopyOutcome::ReadFailed;
    failed.error = failure.what();
    view.reason = CopyReasonText(failed);
  }
  s.List1.ListIndex = selected;
  long long size = static_cast<long long>(gathered.size());
  if (facts) {
    size = facts->size;
    if (static_cast<std::size_t>(size) < gathered.size()) gathered.resize(static_cast<std::size_t>(size));
  }
  view.bytes = gathered;
  view.textName = view.name;
  view.textName.replace(QLatin1Char('/'), QLatin1Char('_'));
  view.textName += QStringLiteral(".txt");
  QStringList parts;
  parts << QStringLiteral("Kind: binary");
  parts << QStringLiteral("Size: %1 bytes").arg(size);
  if (facts) {
    parts << QStringLiteral("Records: %1").arg(facts->records);
    parts << QStringLiteral("Attributes: %1").arg(Attributes(*facts));
  }
  view.facts = parts.join(QStringLiteral("    "));
  view.hex = HexDump(view.bytes);
  view.readable = view.hex;
  return view;
}

}  // namespace vorlip::ui
