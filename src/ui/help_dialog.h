#pragma once
// F1: how the window is used (the README's section on it) and the version.
class QWidget;
class QString;

namespace vorlip::ui {

// The README's "Using the window" section, as Markdown.
QString UsageText();

void ShowHelp(QWidget* parent);

}  // namespace vorlip::ui
