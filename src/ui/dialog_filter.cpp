/*
 * Rewrites "description|pattern|" text as Qt name filters, and translates the command's 1-based
 * filter index into positions in the resulting lists. OpenDialogFilters puts one filter ahead of
 * the command's own, and OwnFilterPosition accounts for that shift, so the two must change
 * together.
 */
#include "ui/dialog_filter.h"

namespace vorlip::ui {

namespace {

// Spells each pattern as given, in upper case and in lower case, without repeats: "*.dsk;*.DMK"
// gives *.dsk, *.DSK, *.DMK, *.dmk. A text with no pattern in it gives "*".
QStringList PatternsHere(const QString& pattern) {
  QStringList out;
  for (const QString& p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString one = p.trimmed();
    if (one.isEmpty()) continue;
    if (one == QLatin1String("*.*") || one == QLatin1String("*")) {
      out << QStringLiteral("*");
      continue;
    }
    out << one;
    if (one.toUpper() != one) out << one.toUpper();
    if (one.toLower() != one) out << one.toLower();
  }
  out.removeDuplicates();
  if (out.isEmpty()) out << QStringLiteral("*");
  return out;
}

}  // namespace

QStringList QtNameFilters(const std::string& filterText) {
  const QStringList parts = QString::fromLatin1(filterText.c_str()).split(QLatin1Char('|'));
  QStringList filters;
  // Parts are taken in pairs. "Text|*.txt|" splits into three, the last one empty, and the bound i
  // + 1 leaves that one out.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i];
    const QString pattern = parts[i + 1];
    if (description.isEmpty() && pattern.isEmpty()) continue;
    filters << description + QStringLiteral(" (") + PatternsHere(pattern).join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  // Keeps the list from being empty, so position 0, the fallback of FilterPosition, names a real
  // filter.
  if (filters.isEmpty()) filters << QStringLiteral("(*)");
  return filters;
}

const QStringList& ImageExtensions() {
  // The containers, then the archives that most often hold them.
  static const QStringList extensions = {QStringLiteral("dsk"), QStringLiteral("dmk"), QStringLiteral("jv1"),
                                         QStringLiteral("jv3"), QStringLiteral("imd"), QStringLiteral("hfe"),
                                         QStringLiteral("img"),
                                         QStringLiteral("zip"), QStringLiteral("gz"),  QStringLiteral("7z")};
  return extensions;
}

QStringList OpenDialogFilters(const QStringList& ownFilters) {
  // Shown as its description: the patterns a second time, for matching.
  QStringList shown, patterns;
  for (const QString& e : ImageExtensions()) {
    shown << QStringLiteral("*.") + e;
    patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
  }
  QStringList filters{QStringLiteral("Disk Images (%1) (%2)")
                          .arg(shown.join(QLatin1Char(' ')), patterns.join(QLatin1Char(' ')))};
  filters << ownFilters << QStringLiteral("All Files (*)");
  return filters;
}

// With two filters of its own, index 1 gives 1 and index 2 gives 2, while 0 or 3 falls back to the
// first own filter, at 1.
int OwnFilterPosition(int filterIndex, int ownCount) { return 1 + FilterPosition(filterIndex, ownCount); }

int FilterPosition(int filterIndex, int count) {
  if (filterIndex < 1 || filterIndex > count) return 0;
  return filterIndex - 1;
}

}  // namespace vorlip::ui
