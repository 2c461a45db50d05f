#pragma once

#include "design/gestures/DragDetails.h"
#include "design/gestures/OffsetModel.h"

namespace orvel::design {

// A control dragged upward to trigger it; it follows the finger at 40 % and at most `travel`.
class SlideHandleModel : public OffsetModel, public DragListener {
    Q_OBJECT
public:
    static constexpr double kFlingVelocity = -700.0;

    explicit SlideHandleModel(QObject* parent = nullptr) : OffsetModel(-400.0, 0.0, parent) {}

    void setTravel(double travel);
    double travel() const { return travel_; }

    void onDragStart(const DragStartDetails&) override { stopOffset(); }
    void onDragUpdate(const DragUpdateDetails& details) override;
    void onDragEnd(const DragEndDetails& details) override;
    void onDragCancel() override;

signals:
    void fired();

private:
    double travel_ = 56.0;
};

}  // namespace orvel::design
