/*
 * Starts drags from the list by filtering its viewport's mouse events. A left press notes the row
 * and the point; a move far enough from there has DragData copy the entry into a new temporary
 * folder, and a QDrag then offers the file. Owns recognises such a drag when it comes back, by the
 * mark or by the folders kept so far.
 */
#include "ui/drag_out.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>

namespace vorlip::ui {

namespace {

const QString kMarkFormat = QStringLiteral("application/x-vorlip-drag");

}  // namespace

// The mark joins the process id and this object's address, which tells apart two running programs
// as well as two lists in one.
DragOut::DragOut(QListWidget* list, std::function<QString(int, const QString&)> copy)
    : QObject(list),
      list_(list),
      viewport_(list->viewport()),
      copy_(std::move(copy)),
      mark_(QByteArray::number(QCoreApplication::applicationPid()) + ':' +
            QByteArray::number(reinterpret_cast<quintptr>(this))) {
  viewport_->installEventFilter(this);
}

bool DragOut::Owns(const QMimeData* data) const {
  if (!data) return false;
  if (data->data(kMarkFormat) == mark_) return true;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = QDir::cleanPath(url.toLocalFile());
    // The slash is needed so that a folder ending in "ab" does not match a path in one ending in
    // "abc".
    for (const auto& folder : folders_)
      if (path.startsWith(QDir::cleanPath(folder->path()) + QLatin1Char('/'))) return true;
  }
  return false;
}

// Defined here because the header only declares QTemporaryDir, and deleting the folders needs the
// full type.
DragOut::~DragOut() = default;

std::unique_ptr<QMimeData> DragOut::DragData(int row) {
  auto folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vorlip-drag-XXXXXX")));
  if (!folder->isValid()) return nullptr;
  const QString path = copy_(row, folder->path());
  if (path.isEmpty()) return nullptr;
  auto data = std::make_unique<QMimeData>();
  data->setUrls({QUrl::fromLocalFile(path)});
  data->setText(path);
  data->setData(kMarkFormat, mark_);
  // Kept beyond the drag, as the receiver may read the file later. On the early returns above, the
  // folder is removed at once.
  folders_.push_back(std::move(folder));
  return data;
}

bool DragOut::eventFilter(QObject* watched, QEvent* event) {
  if (watched != viewport_) return false;
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      pressed_ = mouse->position().toPoint();
      QListWidgetItem* item = list_->itemAt(pressed_);
      row_ = item ? list_->row(item) : -1;
    }
  } else if (event->type() == QEvent::MouseMove) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (row_ < 0 || !(mouse->buttons() & Qt::LeftButton)) return false;
    // The distance is |dx| + |dy|: if the limit is 10, a move by (4, 5) is still a click and (4,
    // 6) starts the drag.
    if ((mouse->position().toPoint() - pressed_).manhattanLength() < QApplication::startDragDistance()) return false;
    const int row = row_;
    // Cleared before the copy and the drag: the release may never reach the viewport, and a failed
    // copy must not be tried again on every further move.
    row_ = -1;
    std::unique_ptr<QMimeData> data = DragData(row);
    if (!data) return true;
    auto* drag = new QDrag(list_);
    // The drag takes ownership of the data, hence the release().
    drag->setMimeData(data.release());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    return true;
  } else if (event->type() == QEvent::MouseButtonRelease) {
    row_ = -1;
  }
  return false;
}

}  // namespace vorlip::ui
