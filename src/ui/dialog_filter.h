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

}  // namespace vorlip::ui
