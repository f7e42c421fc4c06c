/*
 * Shows one directory entry in a pane: name, facts, any reason for a failed read, and the content
 * in a fixed-width font. Show and ShowNothing store a state and call Fill, which redraws the whole
 * pane from view_, noFiles_ and the two switches. A toggled switch goes through Fill as well, so
 * the stored entry is never read again to change its form. The switches keep their setting from
 * one entry to the next.
 */
#include "ui/entry_viewer.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QStyle>
#include <QTextDocument>
#include <QtMath>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/layout.h"

namespace vorlip::ui {

EntryViewer::EntryViewer(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("EntryViewer"));
  setAccessibleName(QStringLiteral("File viewer"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);

  name_ = new QLabel(this);
  name_->setObjectName(QStringLiteral("ViewerName"));
  name_->setAccessibleName(QStringLiteral("Name of the file shown"));
  QFont bold = name_->font();
  bold.setBold(true);
  name_->setFont(bold);
  facts_ = new QLabel(this);
  facts_->setObjectName(QStringLiteral("ViewerFacts"));
  facts_->setAccessibleName(QStringLiteral("Kind, size, records and attributes"));
  facts_->setWordWrap(true);
  reason_ = new QLabel(this);
  reason_->setObjectName(QStringLiteral("ViewerReason"));
  reason_->setAccessibleName(QStringLiteral("Why the file could not be read"));
  reason_->setWordWrap(true);
  QPalette warn = reason_->palette();
  warn.setColor(QPalette::WindowText, QColor(0xA0, 0x00, 0x00));
  reason_->setPalette(warn);
  for (QLabel* label : {name_, facts_, reason_}) {
    // Names and reasons are shown literally; with Qt's automatic format, text that looks like
    // markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }

  content_ = new QPlainTextEdit(this);
  content_->setObjectName(QStringLiteral("ViewerContent"));
  content_->setAccessibleName(QStringLiteral("Content of the file"));
  content_->setReadOnly(true);
  // A wrapped hex row would break the columns, so long lines scroll sideways instead.
  content_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed(QString::fromLatin1(kDrawingFamily));
  // The hint makes Qt look for another typewriter face where the named family is not installed.
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setPointSizeF(9);
  content_->setFont(fixed);

  hex_ = new QCheckBox(QStringLiteral("&Hex"), this);
  hex_->setObjectName(QStringLiteral("ViewerHex"));
  hex_->setAccessibleName(QStringLiteral("Show as hex"));
  // The mnemonic is X because T belongs to the save button.
  text_ = new QCheckBox(QStringLiteral("Te&xt"), this);
  text_->setObjectName(QStringLiteral("ViewerText"));
  text_->setAccessibleName(QStringLiteral("Show as text"));
  save_ = new QPushButton(QStringLiteral("Save as &Text..."), this);
  save_->setObjectName(QStringLiteral("ViewerSaveAsText"));
  save_->setAccessibleName(QStringLiteral("Save as Text"));
  close_ = new QPushButton(QStringLiteral("&Close View"), this);
  close_->setObjectName(QStringLiteral("ViewerClose"));
  close_->setAccessibleName(QStringLiteral("Close the viewer"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(hex_);
  buttons->addWidget(text_);
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(close_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(name_);
  column->addWidget(facts_);
  column->addWidget(reason_);
  column->addWidget(content_, 1);
  column->addLayout(buttons);

  // One form at a time: either switch turns the other off.
  connect(hex_, &QCheckBox::toggled, this, [this](bool on) {
    // If the other switch was on, this runs its handler and a nested Fill first; the Fill below
    // then draws the final state. With both switches off the readable form returns.
    if (on) text_->setChecked(false);
    Fill();
  });
  connect(text_, &QCheckBox::toggled, this, [this](bool on) {
    if (on) hex_->setChecked(false);
    Fill();
  });
  connect(save_, &QPushButton::clicked, this, &EntryViewer::saveAsTextAsked);
  connect(close_, &QPushButton::clicked, this, &EntryViewer::closeAsked);
  // Comes last because Fill uses the labels, the content, the switches and the save button.
  ShowNothing();
}

void EntryViewer::Show(const EntryView& view) {
  view_ = view;
  noFiles_ = false;
  Fill();
}

void EntryViewer::ShowNothing(bool noFiles) {
  view_ = EntryView{};
  noFiles_ = noFiles;
  Fill();
}

int EntryViewer::WidthForWholeRows() const {
  constexpr int kHexRowCharacters = 78;  // "00000000  " 16 bytes in two groups, "|" 16 characters "|"
  // One digit's advance stands for every character, which holds for a fixed-width font: 10
  // characters of offset, 50 of bytes and 18 of text make 78.
  const int text = QFontMetrics(content_->font()).horizontalAdvance(QString(kHexRowCharacters, QLatin1Char('0')));
  const QMargins outer = layout()->contentsMargins();
  // Adds what surrounds the text on both sides, and room for a vertical scroll bar whether or not
  // one is showing, plus 4 spare pixels.
  return text + 2 * qCeil(content_->document()->documentMargin()) + 2 * content_->frameWidth() +
         style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, content_) + outer.left() + outer.right() +
         2 * frameWidth() + 4;
}

QString EntryViewer::ShownText() const { return content_->toPlainText(); }

void EntryViewer::Fill() {
  if (!view_.valid) {
    name_->setText(noFiles_ ? QStringLiteral("No files listed") : QStringLiteral("No file selected"));
    facts_->setText(noFiles_ ? QStringLiteral("Open a disk image to see its files.")
                             : QStringLiteral("Select a file in the list to see what it holds."));
    reason_->hide();
    content_->clear();
    save_->setEnabled(false);
    return;
  }
  name_->setText(view_.name);
  facts_->setText(view_.facts);
  reason_->setText(view_.reason);
  reason_->setVisible(!view_.reason.isEmpty());
  // Hex wins over text. A partly read entry is still valid, so its content appears together with
  // the reason and can be saved.
  content_->setPlainText(hex_->isChecked() ? view_.hex : text_->isChecked() ? view_.text : view_.readable);
  save_->setEnabled(true);
}

}  // namespace vorlip::ui
