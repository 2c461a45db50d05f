/*
 * Turns Qt mouse events into calls on the drag model and passes the model's signals on to QML.
 * Events aimed at the content come through childMouseEventFilter first, and those delivered to the
 * area itself come through the three mouse handlers; both paths meet in handle. A true answer from
 * handle makes the filter withhold the event from the content. The scroll position has to be
 * reported before each undecided press or move, because the model starts a drag only at the top.
 */
#include "design/kit/sheets/DraggableSheetArea.h"

#include <QMouseEvent>
#include <QPointer>

#include "design/motion/NavigatorScope.h"

namespace orvel::design {

DraggableSheetArea::DraggableSheetArea(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setFiltersChildMouseEvents(true);
    connect(&model_, &OffsetModel::offsetChanged, this, &DraggableSheetArea::offsetChanged);
    connect(&model_, &DraggableSheetModel::draggingChanged, this, &DraggableSheetArea::draggingChanged);
    QPointer<DraggableSheetArea> self(this);
    // The navigator is looked up when a release asks for it, not at construction, when the item
    // may have no parent yet. With no navigator or stack the answer is false, and the model
    // springs the sheet back.
    model_.setMaybePop([self]() {
        if (!self) return false;
        NavigatorScope* nav = NavigatorScope::nearest(self);
        return nav && nav->stack() && nav->stack()->maybePop();
    });
}

void DraggableSheetArea::setAtTop(bool atTop) {
    if (atTop == model_.atTop()) return;
    model_.setAtTop(atTop);
    emit atTopChanged();
}

void DraggableSheetArea::reportScroll(double pixels, double minExtent) {
    // The model changes this flag silently, so the value is compared around the call and the
    // signal goes out just on a real change.
    const bool before = model_.atTop();
    model_.reportScroll(pixels, minExtent);
    if (model_.atTop() != before) emit atTopChanged();
}

void DraggableSheetArea::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    model_.setHeight(newGeometry.height());
}

bool DraggableSheetArea::handle(QMouseEvent* event) {
    // Each event is seen once, whether through the content or directly.
    if (event == lastEvent_ && event->type() == lastType_ && event->timestamp() == lastTimestamp_ &&
        event->scenePosition() == lastScene_)
        return model_.dragging();
    // Must be read before lastScene_ is overwritten below: the next move's delta is the difference
    // between the two.
    const QPointF previous = lastScene_;
    lastEvent_ = event;
    lastType_ = event->type();
    lastTimestamp_ = event->timestamp();
    lastScene_ = event->scenePosition();
    const qint64 ts = static_cast<qint64>(event->timestamp());
    // Scene positions: the sheet moves with the drag it follows.
    const QPointF scenePos = event->scenePosition();
    constexpr int kMouse = 0;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (event->button() != Qt::LeftButton) return false;
            if (model_.pointerDown(kMouse, ts, scenePos)) {
                // A press that catches a sheet still in motion is a drag from the start, so the
                // grab is taken at once instead of after the start distance.
                event->setExclusiveGrabber(event->point(0), this);
                setKeepMouseGrab(true);
                return true;
            }
            return false;
        case QEvent::MouseMove: {
            if (!(event->buttons() & Qt::LeftButton)) return false;
            const bool was = model_.dragging();
            const bool now = model_.pointerMove(kMouse, ts, scenePos, event->scenePosition() - previous);
            if (now && !was) {
                // From here the sheet, not its content, follows the finger.
                event->setExclusiveGrabber(event->point(0), this);
                setKeepMouseGrab(true);
            }
            return now;
        }
        case QEvent::MouseButtonRelease: {
            if (event->button() != Qt::LeftButton) return false;
            // Read first, since pointerUp clears the dragging flag and the caller needs to know
            // whether this release ended a drag.
            const bool was = model_.dragging();
            model_.pointerUp(kMouse, ts);
            setKeepMouseGrab(false);
            return was;
        }
        default:
            return false;
    }
}

void DraggableSheetArea::mousePressEvent(QMouseEvent* event) {
    // The answer is ignored and the press accepted either way: an unaccepted press would bring no
    // later moves, and the drag could not start.
    handle(event);
    event->accept();
}

void DraggableSheetArea::mouseMoveEvent(QMouseEvent* event) {
    handle(event);
    event->accept();
}

void DraggableSheetArea::mouseReleaseEvent(QMouseEvent* event) {
    handle(event);
    event->accept();
}

void DraggableSheetArea::mouseUngrabEvent() {
    // After an ordinary release the model has no active pointer, so this does nothing. If the grab
    // is lost in mid-drag, the drag ends as a release at zero velocity.
    if (model_.activePointer()) model_.pointerCancel(*model_.activePointer());
    setKeepMouseGrab(false);
}

void DraggableSheetArea::followScrollOf(QQuickItem* receiver) {
    for (QQuickItem* it = receiver; it && it != this; it = it->parentItem()) {
        // Matching by class name avoids Qt's private headers and also accepts subclasses such as
        // ListView. The innermost flickable wins; if there is none below this area, atTop keeps
        // its last value.
        if (!it->inherits("QQuickFlickable")) continue;
        reportScroll(it->property("contentY").toDouble(), it->property("originY").toDouble());
        return;
    }
}

bool DraggableSheetArea::childMouseEventFilter(QQuickItem* item, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
            // Refreshed before handle, which reads atTop to decide whether a drag may start. Once
            // dragging, the flag no longer matters.
            if (!model_.dragging()) followScrollOf(item);
            return handle(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return handle(static_cast<QMouseEvent*>(event));
        default:
            return false;
    }
}

}  // namespace orvel::design
