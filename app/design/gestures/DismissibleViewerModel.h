#pragma once

#include <functional>

#include "design/gestures/DragDetails.h"
#include "design/gestures/OffsetModel.h"

namespace orvel::design {

// A full-screen viewer closed by dragging it up or down.
class DismissibleViewerModel : public OffsetModel, public DragListener {
    Q_OBJECT
public:
    static constexpr double kFlingVelocity = 650.0;
    static constexpr double kReturnVelocity = -250.0;
    static constexpr double kTravelThreshold = 0.33;
    static constexpr double kTravelFactor = 2.2;

    explicit DismissibleViewerModel(QObject* parent = nullptr) : OffsetModel(-4000.0, 4000.0, parent) {}
    ~DismissibleViewerModel() override;

    // Rendered height (600 before layout, at least 1); also the layout height for drawing.
    void setHeight(double height);
    double height() const { return height_; }
    bool dismissing() const { return dismissing_; }

    // What closes the viewer once it has left: the dismiss action when there is one, else a pop.
    // The pop answers whether it happened; a viewer that cannot leave comes back to rest.
    void setDismissAction(std::function<void()> action) { dismiss_ = std::move(action); }
    void setPop(std::function<bool()> pop) { pop_ = std::move(pop); }

    double childScale() const;
    double backdropOpacity() const;

    void onDragStart(const DragStartDetails&) override;
    void onDragUpdate(const DragUpdateDetails& details) override;
    void onDragEnd(const DragEndDetails& details) override;
    void onDragCancel() override;

signals:
    void dismissingChanged();

private:
    double progress() const;
    void setDismissing(bool value);

    double height_ = 600.0;
    bool dismissing_ = false;
    std::function<void()> dismiss_;
    std::function<bool()> pop_;
};

}  // namespace orvel::design
