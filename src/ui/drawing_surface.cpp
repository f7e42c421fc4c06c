/*
 * Keeps bands and lines of text in window units and replays them in the order they were added on
 * each repaint, so later items cover earlier ones. Each printed line stores the colour and
 * position current at that moment, so changing either affects only later prints. Scrolling changes
 * just the painter's translation.
 */
#include "ui/drawing_surface.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include "ui/layout.h"

namespace vorlip::ui {

DrawingSurface::DrawingSurface(QWidget* parent) : QWidget(parent) {
  font_ = QFont(QString::fromLatin1(kDrawingFamily));
  font_.setStyleHint(QFont::TypeWriter);
  font_.setPointSizeF(kDrawingPointSize);  // the (int) constructor would cut 8.25 to 8
  font_.setBold(true);
  setAutoFillBackground(true);
}

// At 96 dpi, x = 1440 gives 96 pixels, while y = 1440 gives 1440 * 1.070896 * 96 / 1440 = 102.8,
// rounded to 103.
QPoint DrawingSurface::ToPixels(int x, int y) const {
  return {qRound(x * logicalDpiX() / kTwipsPerInch), qRound(y * kVerticalUnitTwips * logicalDpiY() / kTwipsPerInch)};
}

void DrawingSurface::SetOffset(const QPoint& offset) {
  if (offset == offset_) return;
  offset_ = offset;
  update();
}

void DrawingSurface::Clear() {
  items_.clear();
  x_ = 0;
  y_ = 0;
  update();
}

void DrawingSurface::FillRectangle(int x1, int y1, int x2, int y2, const QColor& fill) {
  items_.push_back({Item::Band, x1, y1, x2, y2, fill, {}});
  update();
}

void DrawingSurface::SetPosition(int x, int y) {
  x_ = x;
  y_ = y;
}

void DrawingSurface::Print(const QString& text) {
  items_.push_back({Item::Text, x_, y_, 0, 0, colour_, text});
  const int lineHeight = QFontMetrics(font_, this).height();
  x_ = 0;
  // The inverse of the vertical scale in ToPixels: a 14-pixel line at 96 dpi moves y on by 14 *
  // 1440 / (96 * 1.070896) = 196.1, rounded to 196.
  y_ += qRound(lineHeight * kTwipsPerInch / (logicalDpiY() * kVerticalUnitTwips));
  update();
}

void DrawingSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font_);
  painter.translate(-offset_);
  const QFontMetrics metrics(font_, this);
  for (const Item& item : items_) {
    if (item.kind == Item::Band) {
      const QPoint a = ToPixels(item.x1, item.y1), b = ToPixels(item.x2, item.y2);
      painter.fillRect(QRect(a, b).normalized(), item.colour);
    } else {
      const QPoint at = ToPixels(item.x1, item.y1);
      painter.setPen(item.colour);
      // drawText places the baseline, but an item stores the top of its line, hence the ascent.
      painter.drawText(at.x(), at.y() + metrics.ascent(), item.text);
    }
  }
}

}  // namespace vorlip::ui
