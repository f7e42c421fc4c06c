#pragma once
// The application's style, with the picture of the menu bar's extension
// button read only when the button is first drawn.  Qt's styles read that
// picture when a menu bar is made, and reading it loads every image-format
// plugin; the button shows only when the menus do not fit the bar, which
// this window's one menu always does.
#include <QProxyStyle>

namespace vorlip::ui {

class DeferredIconStyle : public QProxyStyle {
 public:
  // `key` names the style this one draws with (QStyleFactory's keys).
  explicit DeferredIconStyle(const QString& key) : QProxyStyle(key) {}

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace vorlip::ui
