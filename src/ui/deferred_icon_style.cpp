/*
 * Puts off loading one standard icon until something asks about it. The style hands out a QIcon
 * around an engine that remembers only the base style and which picture is wanted; the engine's
 * drawing and size queries go through Icon(), which fetches the picture once. Other icons come
 * straight from the proxy style.
 */
#include "ui/deferred_icon_style.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

namespace vorlip::ui {

namespace {

// Asks the style for its icon on first use and answers from it after.
class DeferredIconEngine : public QIconEngine {
 public:
  DeferredIconEngine(const QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  // This has to load the picture too, since only the style can tell whether there is one.
  bool isNull() override { return Icon().isNull(); }
  QString key() const override { return QStringLiteral("DeferredIconEngine"); }
  // A copy made before loading fetches the icon for itself; one made later carries the loaded icon
  // along.
  QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

 private:
  const QIcon& Icon() {
    if (!loaded_) {
      // Set before asking, so a null icon or a style already gone is not asked for again.
      loaded_ = true;
      if (style_) icon_ = style_->standardIcon(which_);
    }
    return icon_;
  }

  // Becomes null when the style is destroyed, as an icon may outlive it.
  QPointer<const QStyle> style_;
  QStyle::StandardPixmap which_;
  bool loaded_ = false;
  QIcon icon_;
};

}  // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
  if (which != SP_ToolBarHorizontalExtensionButton) return QProxyStyle::standardIcon(which, option, widget);
  // The QIcon takes ownership of the engine. The option and widget are not passed on, as they may
  // be gone by the time the icon is drawn.
  return QIcon(new DeferredIconEngine(baseStyle(), which));
}

}  // namespace vorlip::ui
