#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "design/gestures/DragDetails.h"
#include "design/gestures/GestureArea.h"
#include "design/motion/AnimationController.h"

namespace orvel::shell {

// The drag state of the tab pager: an unbounded offset that follows horizontal drags by the pager
// rules, switches to a neighbour on release and settles back with the kit's spring. Also the target
// of drags handed over by inner views with their own tap handling.
class SwipePagerModel : public QObject, public design::HorizontalDragTarget {
    Q_OBJECT
public:
    explicit SwipePagerModel(QObject* parent = nullptr);

    double offset() const { return offset_.value(); }
    double opacity() const;
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    void setCount(int count) { count_ = count; }
    // The rendered width; until the pager is laid out, drags are judged on 400.
    void setWidth(double width) { width_ = width; }
    double width() const;
    design::AnimationController& controller() { return offset_; }

    bool canDrag(int direction) const override;
    void onDragStart(const design::DragStartDetails& details) override;
    void onDragUpdate(const design::DragUpdateDetails& details) override;
    void onDragEnd(const design::DragEndDetails& details) override;
    void onDragCancel() override;

signals:
    void offsetChanged();
    // The drag asks for this tab; the owner switches to it.
    void switchRequested(int index);

private:
    void settle(double velocity);

    design::AnimationController offset_;
    int index_ = 0;
    int count_ = 4;
    double width_ = 0;
};

// The pager item of the narrow home layout; the page content is its child.
class SwipePagerArea : public design::GestureArea, public design::HorizontalDragTargetProvider {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int pageCount READ pageCount WRITE setPageCount NOTIFY pageCountChanged)
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(double pageOpacity READ pageOpacity NOTIFY offsetChanged)
public:
    explicit SwipePagerArea(QQuickItem* parent = nullptr);

    int currentIndex() const { return model_.index(); }
    void setCurrentIndex(int index);
    int pageCount() const { return count_; }
    void setPageCount(int count);
    double offset() const { return model_.offset(); }
    double pageOpacity() const { return model_.opacity(); }
    SwipePagerModel& model() { return model_; }
    design::HorizontalDragTarget* horizontalDragTarget() override { return &model_; }

signals:
    void currentIndexChanged();
    void pageCountChanged();
    void offsetChanged();
    void changed(int index);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    SwipePagerModel model_;
    int count_ = 4;
};

}  // namespace orvel::shell
