#pragma once
// The pane beside the form that shows the selected entry: its name and
// facts, and its content in readable form (a BASIC listing, a load map,
// text, or hex) in a fixed-width font, with switches to hex and to text,
// "Save as Text..." and a button that closes the pane.
#include <QFrame>
#include <functional>

#include "ui/entry_content.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vorlip::ui {

class EntryViewer : public QFrame {
  Q_OBJECT

 public:
  explicit EntryViewer(QWidget* parent);

  void Show(const EntryView& view);
  // `noFiles`: the list is empty (no image listed), not just unselected.
  void ShowNothing(bool noFiles = false);
  const EntryView& view() const { return view_; }

  // The pane's width that shows a hex dump's rows whole.
  int WidthForWholeRows() const;

  // The text Save as Text writes: what the pane shows.
  QString ShownText() const;

  QCheckBox* hexSwitch() const { return hex_; }
  QCheckBox* textSwitch() const { return text_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* closeButton() const { return close_; }
  QPlainTextEdit* content() const { return content_; }
  QLabel* nameLabel() const { return name_; }
  QLabel* factsLabel() const { return facts_; }

 signals:
  void saveAsTextAsked();
  void closeAsked();

 private:
  void Fill();

  EntryView view_;
  bool noFiles_ = false;
  QLabel* name_;
  QLabel* facts_;
  QLabel* reason_;
  QPlainTextEdit* content_;
  QCheckBox* hex_;
  QCheckBox* text_;
  QPushButton* save_;
  QPushButton* close_;
};

}  // namespace vorlip::ui
