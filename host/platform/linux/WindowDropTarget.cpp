/*
 * Watches the events of one window, accepts drags that carry URLs and hands the URLs to onDrop
 * when they are dropped. Everything else takes the normal path to the window.
 */
#include "platform/linux/WindowDropTarget.h"

#include <QDropEvent>
#include <QMimeData>

namespace orvel::host {

WindowDropTarget::WindowDropTarget(QWindow* window, QObject* parent) : QObject(parent), window_(window) {
    if (window_) window_->installEventFilter(this);
}

WindowDropTarget::~WindowDropTarget() {
    if (window_) window_->removeEventFilter(this);
}

bool WindowDropTarget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched != window_ || (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
        return QObject::eventFilter(watched, event);
    // Drag-enter and drag-move events derive from QDropEvent, so one cast fits the three types.
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    if (!data || !data->hasUrls()) return QObject::eventFilter(watched, event);
    // Copy tells the source to keep its files; after a move it might delete them.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop && onDrop) onDrop(data->urls());
    return true;
}

}  // namespace orvel::host
