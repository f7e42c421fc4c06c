/*
 * Divides the surface between the form and an optional pane, and scrolls the form when its share
 * is too small. Resizes, pane changes and edge drags lead to Relayout, which sets the regions, the
 * bars and the pane, then calls Scrolled to move the controls. Scroll bar changes go straight to
 * Scrolled. The controls are placed from the positions recorded at construction, so they must
 * stand unscrolled at that moment. The placing_ flag keeps the two steps from running into each
 * other.
 */
#include "ui/form_scroller.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "ui/drawing_surface.h"
#include "ui/remembered.h"

namespace vorlip::ui {

namespace {

constexpr int kMargin = 8;     // pixels around the pane and after the form
constexpr int kEdgeWidth = 6;  // the splitter's handle

// Two keys, because a distance from the left is no use as a distance from the top.
const QString kEdgeRightKey = QStringLiteral("viewer/edgeBeside");
const QString kEdgeBelowKey = QStringLiteral("viewer/edgeBelow");

}  // namespace

// The splitter's handle between the form and the pane.
class PaneEdge : public QWidget {
 public:
  PaneEdge(QWidget* parent, FormScroller* scroller) : QWidget(parent), scroller_(scroller) {
    setObjectName(QStringLiteral("ViewerEdge"));
    setAccessibleName(QStringLiteral("Edge between the form and the viewer"));
    setToolTip(QStringLiteral("Drag to give the form or the viewer more room"));
    setFocusPolicy(Qt::NoFocus);
  }
  void SetAcross(bool beside) { setCursor(beside ? Qt::SplitHCursor : Qt::SplitVCursor); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    // The groove runs along the handle's longer side, so it follows the orientation without being
    // told.
    if (width() < height())
      p.drawLine(width() / 2, 0, width() / 2, height());
    else
      p.drawLine(0, height() / 2, width(), height() / 2);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Where inside the handle it was grabbed; subtracting this from later positions keeps the edge
    // from jumping to the pointer. Grabbed at x 4 and dragged to x 10, the edge moves 6 pixels.
    grab_ = e->position().toPoint();
    e->accept();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) scroller_->MoveEdge(mapToParent(e->position().toPoint() - grab_), false);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) scroller_->MoveEdge(mapToParent(e->position().toPoint() - grab_), true);
  }

 private:
  FormScroller* scroller_;
  QPoint grab_;
};

FormScroller::FormScroller(DrawingSurface* surface, std::vector<QWidget*> form)
    : QObject(surface), surface_(surface), form_widgets_(std::move(form)) {
  QRect all;
  for (QWidget* w : form_widgets_) {
    home_.push_back(w->geometry());
    all = all.united(w->geometry());
  }
  // QRect's right() is left + width - 1, hence the 1: a control at 10 that is 100 wide ends at
  // 109, giving a form width of 110 + 8 = 118.
  form_ = QSize(all.right() + 1 + kMargin, all.bottom() + 1 + kMargin);
  horizontal_ = new QScrollBar(Qt::Horizontal, surface);
  vertical_ = new QScrollBar(Qt::Vertical, surface);
  horizontal_->setObjectName(QStringLiteral("FormHorizontalScroll"));
  vertical_->setObjectName(QStringLiteral("FormVerticalScroll"));
  horizontal_->setAccessibleName(QStringLiteral("Scroll the window across"));
  vertical_->setAccessibleName(QStringLiteral("Scroll the window up and down"));
  for (QScrollBar* bar : {horizontal_, vertical_}) {
    bar->setFocusPolicy(Qt::NoFocus);
    bar->hide();
    connect(bar, &QScrollBar::valueChanged, this, &FormScroller::Scrolled);
  }
  surface->installEventFilter(this);
}

// Null until a pane has been set. Defined here because the conversion to QWidget needs PaneEdge's
// full definition.
QWidget* FormScroller::edge() const { return edge_; }

// The edge is created with the first pane and then kept, so a non-null pane_ implies an edge_. The
// pane's own showing and hiding is not watched: Relayout must be called after it.
void FormScroller::SetPane(QWidget* pane, int wantedWidth) {
  pane_ = pane;
  wantedWidth_ = wantedWidth;
  if (pane_ && !edge_) {
    edge_ = new PaneEdge(surface_, this);
    LoadEdges();
  }
  Relayout();
}

void FormScroller::LoadEdges() {
  if (edgesLoaded_) return;
  edgesLoaded_ = true;
  bool ok = false;
  // A value that is not a number leaves the optional empty, and Relayout then picks its default
  // place.
  if (const int at = Remembered(kEdgeRightKey, {}).toInt(&ok); ok) edgeRight_ = at;
  if (const int at = Remembered(kEdgeBelowKey, {}).toInt(&ok); ok) edgeBelow_ = at;
}

bool FormScroller::eventFilter(QObject* watched, QEvent* event) {
  if (watched == surface_) {
    if (event->type() == QEvent::Resize) Relayout();
    if (event->type() == QEvent::Wheel && vertical_->isVisible()) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // A usual wheel notch is 120 units, so it moves the form 60 pixels; turning away from the
      // user is positive and scrolls up. The event stops here, and without a vertical bar it
      // reaches the surface as usual.
      vertical_->setValue(vertical_->value() - wheel->angleDelta().y() / 2);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void FormScroller::MoveEdge(QPoint at, bool done) {
  if (!pane_ || pane_->isHidden()) return;
  if (paneRight_)
    edgeRight_ = at.x();
  else
    edgeBelow_ = at.y();
  Relayout();
  // Relayout has clamped the edge by now. The form area plus its bar gives that clamped place
  // back: 684 + 16 stores 700.
  if (done) {
    // Kept as placed, within what the window allows.
    if (paneRight_)
      Remember(kEdgeRightKey, formArea_.width() + (vertical_->isVisible() ? vertical_->width() : 0));
    else
      Remember(kEdgeBelowKey, formArea_.height() + (horizontal_->isVisible() ? horizontal_->height() : 0));
  }
}

void FormScroller::Relayout() {
  // Setting the bars below can emit valueChanged, which would move the controls by half-finished
  // values; Scrolled returns while the flag is set.
  if (placing_) return;
  placing_ = true;
  const QSize area = surface_->size();
  const int thick = surface_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, surface_);
  const bool pane = pane_ && !pane_->isHidden();

  // The part of the window the form has: all of it without the pane; beside
  // the pane up to the edge.
  QRect region(QPoint(0, 0), area);
  if (pane) {
    // Judged by the form's full width, not by the edge, so a drag cannot flip the pane to the
    // other place. With a form of 800 in a window of 1500, 686 pixels remain, enough for a wanted
    // width of 620.
    paneRight_ = area.width() - form_.width() - kEdgeWidth - kMargin >= std::max(wantedWidth_, kPaneWidth);
    if (paneRight_) {
      // The max keeps the upper limit from falling below the lower one, which std::clamp requires.
      // At a window width of 1500 the edge stays within 120 and 1294.
      const int most = std::max(kFormRoom, area.width() - kEdgeWidth - kPaneWidth);
      const int at = std::clamp(edgeRight_.value_or(form_.width()), std::min(kFormRoom, most), most);
      region = QRect(0, 0, at, area.height());
      edge_->setGeometry(at, 0, kEdgeWidth, area.height());
      paneHome_ = QRect(at + kEdgeWidth, kMargin, area.width() - at - kEdgeWidth - kMargin, area.height() - 2 * kMargin);
    } else {
      // Below, with at least half the height unless the user moved the edge.
      const int most = std::max(kFormRoom / 2, area.height() - kEdgeWidth - kPaneHeight);
      // For a height of 600 and a form of 520 the default is 300, within the limits 60 and 474;
      // the pane then gets 600 - 300 - 6 - 8 = 286.
      const int at = std::clamp(edgeBelow_.value_or(std::min(form_.height(), area.height() / 2)),
                                std::min(kFormRoom / 2, most), most);
      region = QRect(0, 0, area.width(), at);
      edge_->setGeometry(0, at, area.width(), kEdgeWidth);
      paneHome_ = QRect(kMargin, at + kEdgeWidth, area.width() - 2 * kMargin, area.height() - at - kEdgeWidth - kMargin);
    }
    edge_->SetAcross(paneRight_);
    edge_->show();
    edge_->raise();
  } else if (edge_) {
    edge_->hide();
  }

  // The bars take room, so each one can make the other needed.
  bool needH = false, needV = false;
  // A form of 490 x 410 in 500 x 400 with bars of 16 first needs the vertical bar; that leaves 484
  // across, so the second round adds the horizontal one. A need once found stays, so three rounds
  // settle it.
  for (int round = 0; round < 3; ++round) {
    needH = form_.width() > region.width() - (needV ? thick : 0);
    needV = form_.height() > region.height() - (needH ? thick : 0);
  }
  formArea_ = QRect(0, 0, region.width() - (needV ? thick : 0), region.height() - (needH ? thick : 0));
  horizontal_->setVisible(needH);
  vertical_->setVisible(needV);
  horizontal_->setGeometry(0, region.height() - thick, formArea_.width(), thick);
  // Beside the form itself when the window is wider than the form.
  vertical_->setGeometry(std::min(region.width() - thick, form_.width()), 0, thick, formArea_.height());
  // The range is the hidden part of the form, 490 - 484 = 6 in that case. An unneeded bar gets 0
  // to 0, which also resets its value.
  horizontal_->setRange(0, needH ? form_.width() - formArea_.width() : 0);
  vertical_->setRange(0, needV ? form_.height() - formArea_.height() : 0);
  horizontal_->setPageStep(std::max(1, formArea_.width()));
  vertical_->setPageStep(std::max(1, formArea_.height()));
  horizontal_->setSingleStep(20);
  vertical_->setSingleStep(20);
  if (pane) pane_->setGeometry(paneHome_);
  horizontal_->raise();
  vertical_->raise();
  // Cleared before the call, or Scrolled would return at once. The call is needed even if no bar
  // value changed, since the pane or the edge may have moved.
  placing_ = false;
  Scrolled();
}

void FormScroller::Scrolled() {
  if (placing_) return;
  offset_ =
      QPoint(horizontal_->isVisible() ? horizontal_->value() : 0, vertical_->isVisible() ? vertical_->value() : 0);
  // Moved from the recorded place, not the current one, so repeated scrolling adds up no error:
  // home x 600 at offset 6 gives 594.
  for (std::size_t i = 0; i < form_widgets_.size(); ++i) form_widgets_[i]->setGeometry(home_[i].translated(-offset_));
  surface_->SetOffset(offset_);
  // The pane and the edge lie above the scrolled form.
  if (pane_ && !pane_->isHidden()) pane_->raise();
  if (edge_ && edge_->isVisible()) edge_->raise();
  horizontal_->raise();
  vertical_->raise();
}

}  // namespace vorlip::ui
