#pragma once
// The shared file dialog's filter text ("Description|pattern|...") in the
// form Qt's dialog takes.  Qt reads the patterns from the parentheses at the
// end of a filter, so each filter keeps its description (shown with the
// details hidden) and gets the patterns' meaning here appended: "*.*" means
// every file, and a pattern matches either case.
#include <QStringList>
#include <string>

namespace vorlip::ui {

QStringList QtNameFilters(const std::string& filterText);

// The 0-based filter that a 1-based filter index names; an index outside
// the list names its first filter.
int FilterPosition(int filterIndex, int count);

// The kinds of file the program opens, by extension (lower case).
const QStringList& ImageExtensions();

// The open dialog's filters: one of every kind of image the program opens
// first, then `ownFilters` (the command's), then every file.  A 1-based
// filter index of the command names its filter among these at
// OwnFilterPosition.
QStringList OpenDialogFilters(const QStringList& ownFilters);
int OwnFilterPosition(int filterIndex, int ownCount);

}  // namespace vorlip::ui
