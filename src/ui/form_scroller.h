#pragma once
// Keeps the form reachable at any window size.  The form's controls keep
// their places and sizes; when the client area is smaller than what it
// shows (the form, and the viewer pane beside or below it), scroll bars
// appear and move the whole view.  Where the pane goes follows from the
// space the window leaves: right of the form when there is room, else
// (or when the window is tall) below it.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QScrollBar;
class QWidget;

namespace vorlip::ui {

class DrawingSurface;

class FormScroller : public QObject {
  Q_OBJECT

 public:
  // The controls of `surface` that make up the form, at their places.
  FormScroller(DrawingSurface* surface, std::vector<QWidget*> form);

  // The pane placed beside the form while it is shown (null: none).
  void SetPane(QWidget* pane);
  void Relayout();

  QScrollBar* horizontal() const { return horizontal_; }
  QScrollBar* vertical() const { return vertical_; }
  QPoint offset() const { return offset_; }
  QSize formSize() const { return form_; }

  // The smallest space the pane takes beside or below the form, in pixels.
  static constexpr int kPaneWidth = 280;
  static constexpr int kPaneHeight = 200;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Scrolled();
  bool PaneRight(const QSize& view) const;

  DrawingSurface* surface_;
  std::vector<QWidget*> form_widgets_;
  std::vector<QRect> home_;
  QWidget* pane_ = nullptr;
  QRect paneHome_;
  QSize form_;
  QScrollBar* horizontal_;
  QScrollBar* vertical_;
  QPoint offset_;
  bool placing_ = false;
};

}  // namespace vorlip::ui
