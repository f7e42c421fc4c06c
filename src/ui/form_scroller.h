#pragma once
// Keeps the form reachable at any window size and gives the viewer pane the
// rest of the window.  The form's controls keep their places and sizes;
// when the part of the window left to the form is smaller than the form,
// scroll bars appear there and move it.  The pane takes all the room the
// form leaves: right of it when a hex dump's whole rows fit there, else
// below it with at least half the height.  A splitter edge between the two
// moves the boundary; where the user left it is remembered.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

class QScrollBar;
class QWidget;

namespace vorlip::ui {

class DrawingSurface;
class PaneEdge;

class FormScroller : public QObject {
  Q_OBJECT

 public:
  // The controls of `surface` that make up the form, at their places.
  FormScroller(DrawingSurface* surface, std::vector<QWidget*> form);

  // The pane placed beside the form while it is shown (null: none), and
  // the width it needs beside the form (below it otherwise).
  void SetPane(QWidget* pane, int wantedWidth = 0);
  void Relayout();

  QScrollBar* horizontal() const { return horizontal_; }
  QScrollBar* vertical() const { return vertical_; }
  QWidget* edge() const;
  QPoint offset() const { return offset_; }
  QSize formSize() const { return form_; }
  // The part of the window that shows the form, scroll bars excluded.
  QRect formArea() const { return formArea_; }
  bool paneRight() const { return paneRight_; }

  // The edge dragged to `at` (the surface's coordinates); `done` at the
  // release, which remembers it.
  void MoveEdge(QPoint at, bool done);

  // The smallest room either side of the edge keeps, in pixels.
  static constexpr int kPaneWidth = 200;
  static constexpr int kPaneHeight = 120;
  static constexpr int kFormRoom = 120;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Scrolled();
  void LoadEdges();

  DrawingSurface* surface_;
  std::vector<QWidget*> form_widgets_;
  std::vector<QRect> home_;
  QWidget* pane_ = nullptr;
  int wantedWidth_ = 0;
  QRect paneHome_;
  QRect formArea_;
  QSize form_;
  QScrollBar* horizontal_;
  QScrollBar* vertical_;
  PaneEdge* edge_ = nullptr;
  bool paneRight_ = false;
  bool edgesLoaded_ = false;
  // Where the user left the edge: from the left beside, from the top below.
  std::optional<int> edgeRight_, edgeBelow_;
  QPoint offset_;
  bool placing_ = false;
};

}  // namespace vorlip::ui
