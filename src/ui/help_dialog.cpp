/*
 * Cuts one section out of the README held in the program's resources and shows it as Markdown in a
 * modal dialog, below the window's title. ShowHelp returns only when the dialog is closed, so the
 * dialog can live on the stack and takes its child widgets with it.
 */
#include "ui/help_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/vorlip_main.h"

namespace vorlip::ui {

QString UsageText() {
  QFile readme(QStringLiteral(":/vorlip/README.md"));
  if (!readme.open(QIODevice::ReadOnly)) return QStringLiteral("The usage text is not built into this program.");
  const QString all = QString::fromUtf8(readme.readAll());
  const qsizetype start = all.indexOf(QStringLiteral("## Using the window"));
  // Without that heading the whole README is shown rather than nothing.
  if (start < 0) return all;
  // Starting past the section's own heading finds the next one of the same level. A "### " heading
  // does not match, so subsections stay in; if no section follows, end is -1 and the rest is
  // taken.
  const qsizetype end = all.indexOf(QStringLiteral("\n## "), start + 1);
  // Pictures are the README's own; the dialog shows the words.
  QStringList lines = all.mid(start, end < 0 ? -1 : end - start).split(QLatin1Char('\n'));
  lines.erase(
      std::remove_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QStringLiteral("![")); }),
      lines.end());
  return lines.join(QLatin1Char('\n'));
}

void ShowHelp(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("HelpDialog"));
  dialog.setWindowTitle(QStringLiteral("Vorlip Help"));
  auto* version = new QLabel(WindowTitle(), &dialog);
  version->setObjectName(QStringLiteral("HelpVersion"));
  auto* text = new QTextBrowser(&dialog);
  text->setObjectName(QStringLiteral("HelpText"));
  text->setAccessibleName(QStringLiteral("How to use the window"));
  text->setMarkdown(UsageText());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  // The Close button has the reject role, so the box reports it through rejected.
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* column = new QVBoxLayout(&dialog);
  column->addWidget(version);
  column->addWidget(text, 1);
  column->addWidget(buttons);
  dialog.resize(620, 480);
  dialog.exec();
}

}  // namespace vorlip::ui
