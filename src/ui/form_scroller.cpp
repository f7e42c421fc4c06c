/*
 * Scrolls by moving the widgets themselves: each is set to its recorded home rectangle shifted by
 * the scroll offset, and the surface shifts its drawing by the same amount. Relayout picks the
 * pane's side, settles which bars are needed and sets their ranges, then Scrolled applies the
 * positions. A resize of the surface or a new pane runs Relayout, while a bar's change of value
 * runs only Scrolled. Showing or hiding the pane is not watched, so Relayout has to be called
 * after that.
 */
#include "ui/form_scroller.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "ui/drawing_surface.h"

namespace vorlip::ui {

namespace {

constexpr int kMargin = 8;  // pixels around the pane and after the form

}  // namespace

// Home rectangles are recorded here once, so the controls must already be at their final places.
// Later moves start from these, and scrolling back to 0 restores them exactly.
FormScroller::FormScroller(DrawingSurface* surface, std::vector<QWidget*> form)
    : QObject(surface), surface_(surface), form_widgets_(std::move(form)) {
  QRect all;
  for (QWidget* w : form_widgets_) {
    home_.push_back(w->geometry());
    all = all.united(w->geometry());
  }
  // QRect::right() is left + width - 1, hence the 1: a form spanning x = 0 to 719 gives 719 + 1 +
  // 8 = 728.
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

void FormScroller::SetPane(QWidget* pane) {
  pane_ = pane;
  Relayout();
}

bool FormScroller::eventFilter(QObject* watched, QEvent* event) {
  if (watched == surface_) {
    if (event->type() == QEvent::Resize) Relayout();
    if (event->type() == QEvent::Wheel && vertical_->isVisible()) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // An ordinary wheel notch reports 120, so it moves the view 60 pixels. setValue keeps the
      // result within the bar's range.
      vertical_->setValue(vertical_->value() - wheel->angleDelta().y() / 2);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool FormScroller::PaneRight(const QSize& view) const {
  // Beside the form where there is room, unless the space below it is
  // much the larger (a tall window).
  using Area = long long;
  const Area right = Area(view.width() - form_.width()) * std::max(view.height(), form_.height());
  const Area below = Area(std::max(view.width(), form_.width())) * (view.height() - form_.height());
  if (view.width() - form_.width() < kPaneWidth) return false;
  // With a 700 by 500 form, a view of 1100 by 800 gives right = 320000 and below = 330000; 330000
  // is less than 480000, so the pane goes right. At 1100 by 1200 they are 480000 and 770000;
  // 770000 is not less than 720000, so it goes below.
  return view.height() - form_.height() < kPaneHeight || below < right * 3 / 2;
}

void FormScroller::Relayout() {
  if (placing_) return;
  // setRange can clamp a bar's value and emit valueChanged. The flag makes Scrolled ignore that
  // until both bars are settled, and the call at the end applies the final offset.
  placing_ = true;
  const QSize area = surface_->size();
  const int thick = surface_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, surface_);
  const bool pane = pane_ && !pane_->isHidden();

  // The view's size without the bars, and what it has to show; the bars
  // take room, so each one can make the other needed.
  bool needH = false, needV = false;
  QSize content;
  // With a 700 by 500 form alone, an area of 705 by 490 and bars 16 thick, the first round needs
  // only the vertical bar. That leaves 689 across, so the second round needs the horizontal one
  // too, and the third measures with both.
  for (int round = 0; round < 3; ++round) {
    const QSize view(area.width() - (needV ? thick : 0), area.height() - (needH ? thick : 0));
    if (!pane) {
      content = form_;
    } else if (PaneRight(view)) {
      content = QSize(view.width(), std::max(view.height(), form_.height()));
      // Like the home rectangles, the pane's place is kept unscrolled; Scrolled subtracts the
      // offset.
      paneHome_ = QRect(form_.width(), kMargin, view.width() - form_.width() - kMargin, content.height() - 2 * kMargin);
    } else {
      content = QSize(std::max(view.width(), form_.width()),
                      form_.height() + std::max(view.height() - form_.height(), kPaneHeight));
      paneHome_ =
          QRect(kMargin, form_.height(), content.width() - 2 * kMargin, content.height() - form_.height() - kMargin);
    }
    needH = content.width() > view.width();
    needV = content.height() > view.height();
  }
  const QSize view(area.width() - (needV ? thick : 0), area.height() - (needH ? thick : 0));
  horizontal_->setVisible(needH);
  vertical_->setVisible(needV);
  horizontal_->setGeometry(0, area.height() - thick, view.width(), thick);
  vertical_->setGeometry(area.width() - thick, 0, thick, view.height());
  horizontal_->setRange(0, needH ? content.width() - view.width() : 0);
  vertical_->setRange(0, needV ? content.height() - view.height() : 0);
  horizontal_->setPageStep(std::max(1, view.width()));
  vertical_->setPageStep(std::max(1, view.height()));
  horizontal_->setSingleStep(20);
  vertical_->setSingleStep(20);
  // Keeps the bars above the controls and the pane that move beneath them.
  horizontal_->raise();
  vertical_->raise();
  placing_ = false;
  Scrolled();
}

void FormScroller::Scrolled() {
  if (placing_) return;
  offset_ =
      QPoint(horizontal_->isVisible() ? horizontal_->value() : 0, vertical_->isVisible() ? vertical_->value() : 0);
  for (std::size_t i = 0; i < form_widgets_.size(); ++i) form_widgets_[i]->setGeometry(home_[i].translated(-offset_));
  if (pane_ && !pane_->isHidden()) pane_->setGeometry(paneHome_.translated(-offset_));
  surface_->SetOffset(offset_);
}

}  // namespace vorlip::ui
