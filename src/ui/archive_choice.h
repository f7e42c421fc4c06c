#pragma once
// Opening an image inside an archive from the window: an archive with one
// image opens it directly, one with several offers the list to choose from.
#include <optional>
#include <string>

#include "state/state.h"

class QWidget;

namespace vorlip::ui {

// What the Open command should open for the path the open dialog returned:
// the path itself when it is no archive; ARCHIVE/INNER, its bytes given to
// `s`, for an image chosen inside one; nothing (the command ends as when
// the dialog is cancelled) when the archive holds no image, cannot be read,
// or the choice is cancelled -- a message box says why first, and `failure`
// (when given) says why the archive gave no image (left empty for a
// cancelled choice).
std::optional<std::string> ChooseFromArchive(QWidget* parent, State& s, const std::string& path,
                                             std::string* failure = nullptr);

}  // namespace vorlip::ui
