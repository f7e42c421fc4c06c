#pragma once
// The client area of the main window: it carries the controls and is the
// surface the disk summary is printed on.  What is drawn is kept (in window
// units) until cleared, so it comes back whenever the area is repainted.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <vector>

namespace vorlip::ui {

class DrawingSurface : public QWidget {
  Q_OBJECT

 public:
  explicit DrawingSurface(QWidget* parent = nullptr);

  void Clear();
  void SetColour(const QColor& colour) { colour_ = colour; }
  // The filled rectangle between two corners (both included).
  void FillRectangle(int x1, int y1, int x2, int y2, const QColor& fill);
  void SetPosition(int x, int y);
  // Prints at the drawing position, which then moves to the start of the
  // next line.
  void Print(const QString& text);

  // Where the view of the window stands when it is scrolled, in pixels.
  void SetOffset(const QPoint& offset);

  const QFont& DrawingFont() const { return font_; }
  // Window units to pixels on this surface.
  QPoint ToPixels(int x, int y) const;

  struct Item {
    enum Kind { Band, Text } kind;
    int x1, y1, x2, y2;  // Band: both corners; Text: x1, y1 is the top-left
    QColor colour;
    QString text;
  };
  const std::vector<Item>& Items() const { return items_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Item> items_;
  QColor colour_ = Qt::black;
  int x_ = 0, y_ = 0;
  QFont font_;
  QPoint offset_;
};

}  // namespace vorlip::ui
