#pragma once
// Dragging an entry out of the file list onto a file manager or the
// desktop: on the drag, the entry is copied into a temporary folder of its
// own, and the drag offers that file by its URL.  The temporary folders go
// when the window does.
#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class QMimeData;
class QTemporaryDir;

namespace vorlip::ui {

class DragOut : public QObject {
  Q_OBJECT

 public:
  // `copy` writes the entry at a row into a folder and returns the file's
  // path, or an empty text when it could not.
  DragOut(QListWidget* list, std::function<QString(int row, const QString& folder)> copy);
  ~DragOut() override;

  // What a drag of the entry at `row` offers; null when it cannot be copied.
  std::unique_ptr<QMimeData> DragData(int row);

  // True for what a drag of this window offers (dropped back on the window,
  // it is not an image to open): it carries this window's mark, or a file
  // in one of its temporary folders.
  bool Owns(const QMimeData* data) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QListWidget* list_;
  // Kept from the start: the filter still sees the viewport's last events
  // while the list is being destroyed, when the list can no longer be asked.
  QPointer<QWidget> viewport_;
  std::function<QString(int, const QString&)> copy_;
  std::vector<std::unique_ptr<QTemporaryDir>> folders_;
  QByteArray mark_;
  QPoint pressed_;
  int row_ = -1;
};

}  // namespace vorlip::ui
