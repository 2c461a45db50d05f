#pragma once

#include <QQuickItem>
#include <functional>

#include "design/backdrop/ScenePainter.h"
#include "design/motion/ItemExposure.h"
#include "design/motion/MotionClock.h"

namespace orvel::design {

// The animated scene behind every page. Content declared inside it is drawn above the scene, clipped
// to its bounds. Its `live` flag is the scope that mascots below it consult before moving; it changes
// (and notifies) only when the value does.
//
// Each update renders the scene's layers on the CPU (ScenePainter::renderLayers) and hands them to the
// scene graph: quarter-size layers are stretched by the GPU with linear filtering, the glows of a
// direct palette become textured quads over the base colour.
class SceneBackdrop : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY liveChanged)
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
    Q_PROPERTY(orvel::design::ScenePalette palette READ palette NOTIFY kindChanged)

public:
    explicit SceneBackdrop(QQuickItem* parent = nullptr);
    ~SceneBackdrop() override;

    int kind() const { return static_cast<int>(palette().kind); }
    void setKind(int kind);
    const ScenePalette& palette() const { return painter_.palette(); }
    bool live() const { return live_; }
    void setLive(bool live);
    double time() const { return clock_->time(); }
    MotionClock& clock() { return *clock_; }

    // The scene moves at most 20 times a second and keeps its moment across pauses; it steps on a
    // timer, so the window draws no frame between its steps.
    static constexpr MotionClock::Style kClockStyle{.stillTime = std::nullopt, .minStepMicros = 50'000};
    static constexpr qint64 kStepMs = 50;
    // The least estimated change of a pixel, in colour levels, that a step draws. The estimate is a
    // bound: a step rated 4 changes no pixel by more than about 3 levels, hardly more than the
    // rounding of the paints themselves.
    static constexpr double kVisibleLevels = 4.0;
    // Between drawings the clock rests instead of stepping, after a step of `change` levels `since`
    // seconds after the last drawing: three quarters of the time the same pace takes to the threshold,
    // in whole steps, at most kMaxRestSeconds; 0 for no rest.
    static qint64 quietStepsMs(double change, double since);
    static constexpr double kMaxRestSeconds = 0.5;

    // Replaces the ticker source (tests drive the scene by hand).
    void setTickerFactory(TickerFactory tickers);

    // The nearest backdrop that encloses an item, or none.
    static SceneBackdrop* enclosing(const QQuickItem* item);
    // The enclosing backdrop of `item` after a move in the tree: when it is not `current`, `connection`
    // is moved to its live flag, which calls `onLive`. `current` is only compared: it may be a backdrop
    // in the middle of its destruction, which is no longer a backdrop.
    static SceneBackdrop* follow(QQuickItem* item, const QObject* current, QMetaObject::Connection& connection,
                                 std::function<void()> onLive);
    // Whether `scope` (a followed backdrop, or none) is live.
    static bool isLive(const QQuickItem* scope);

signals:
    void kindChanged();
    void liveChanged(bool live);
    void timeChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    void bindClock();
    void gateClock();

    ScenePainter painter_;
    std::unique_ptr<MotionClock> clock_;
    std::unique_ptr<ItemExposure> exposure_;  // after the clock: goes first
    double drawnTime_ = 0;                    // the moment on screen
    bool live_ = false;
    bool resumed_ = true;
};

}  // namespace orvel::design
