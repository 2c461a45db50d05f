#pragma once

#include <QPointF>
#include <functional>
#include <optional>

#include "design/gestures/OffsetModel.h"
#include "design/gestures/VelocityTracker.h"

namespace orvel::design {

// Drag-to-close of a bottom sheet. It follows raw pointer events of one pointer without claiming them,
// until a mostly vertical downward movement of at least 18 starts at the top of the sheet's content;
// from then on the sheet, not its content, follows the finger.
class DraggableSheetModel : public OffsetModel {
    Q_OBJECT
public:
    static constexpr double kStartDistance = 18.0;
    static constexpr double kLiftResistance = 3.0;
    static constexpr double kFlingVelocity = 650.0;
    static constexpr double kReturnVelocity = -250.0;
    static constexpr double kCloseFraction = 0.33;
    static constexpr double kMovingThreshold = 0.5;

    explicit DraggableSheetModel(QObject* parent = nullptr) : OffsetModel(-80.0, 4000.0, parent) {}

    // Rendered height: 400 before layout, at least 1.
    void setHeight(double height);
    double height() const { return height_; }
    // Whether the inner scrollable is at its start (pixels within 0.5 of the minimum extent).
    void reportScroll(double pixels, double minExtent) { atTop_ = pixels <= minExtent + 0.5; }
    void setAtTop(bool atTop) { atTop_ = atTop; }
    bool atTop() const { return atTop_; }
    bool dragging() const { return dragging_; }
    bool closing() const { return closing_; }
    std::optional<int> activePointer() const { return pointer_; }

    // Asks the navigator to pop the sheet's route; answers whether it did.
    void setMaybePop(std::function<bool()> pop) { maybePop_ = std::move(pop); }

    // Raw pointer events. Each answers whether the sheet is dragging after the event (so the view can
    // keep the content from scrolling).
    bool pointerDown(int id, qint64 timeMs, QPointF position);
    bool pointerMove(int id, qint64 timeMs, QPointF position, QPointF delta);
    void pointerUp(int id, qint64 timeMs);
    void pointerCancel(int id);

signals:
    void draggingChanged();

private:
    void release(double velocity);
    void settle(double velocity);
    void setDragging(bool value);

    double height_ = 400.0;
    bool atTop_ = true;
    bool dragging_ = false;
    bool closing_ = false;
    std::optional<int> pointer_;
    double sumDx_ = 0, sumDy_ = 0;
    VelocityTracker tracker_;
    std::function<bool()> maybePop_;
};

}  // namespace orvel::design
