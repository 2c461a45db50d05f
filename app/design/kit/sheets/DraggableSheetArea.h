#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "design/kit/sheets/DraggableSheetModel.h"

namespace orvel::design {

// Drag-to-close around a sheet surface. It watches its content's pointer events without joining the
// gesture arena; once the sheet drag starts it takes the pointer, so the content stops scrolling.
// Whether the content is at its top is read from the list under the pointer (or set by the view).
class DraggableSheetArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(bool atTop READ atTop WRITE setAtTop NOTIFY atTopChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
public:
    explicit DraggableSheetArea(QQuickItem* parent = nullptr);
    double offset() const { return model_.offset(); }
    bool atTop() const { return model_.atTop(); }
    void setAtTop(bool atTop);
    bool dragging() const { return model_.dragging(); }
    // A vertical scroll position from the content (pixels and the minimum extent).
    Q_INVOKABLE void reportScroll(double pixels, double minExtent);
    DraggableSheetModel& model() { return model_; }

signals:
    void offsetChanged();
    void atTopChanged();
    void draggingChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    bool handle(QMouseEvent* event);
    // Takes the scroll position of the list the pointer is on (the nearest flickable around `receiver`).
    void followScrollOf(QQuickItem* receiver);

    DraggableSheetModel model_;
    QPointF lastScene_;
    const QEvent* lastEvent_ = nullptr;
    int lastType_ = 0;
    quint64 lastTimestamp_ = 0;
};

}  // namespace orvel::design
