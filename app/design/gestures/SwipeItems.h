/*
 * Puts gesture models within reach of QML: the four items each own one model by value, pass
 * property reads straight to it and declare the signals that bindings listen to. The reply item
 * and the row hand out their model as a horizontal drag target, while the viewer and the slide
 * handle build on GestureArea alone. Offsets and armed states live in the models, so an item holds
 * no second copy that could drift. What the items keep themselves is QML configuration, such as
 * the row's two action lists and the viewer's dismiss action.
 */
#pragma once

#include <QColor>
#include <QJSValue>
#include <QQmlListProperty>

#include "design/gestures/DismissibleViewerModel.h"
#include "design/gestures/GestureArea.h"
#include "design/gestures/SlideHandleModel.h"
#include "design/gestures/SwipeActionsRowModel.h"
#include "design/gestures/SwipeToReplyModel.h"

namespace orvel::design {

// A message dragged to the left to reply; the view draws the child at `offset` and the reply cue. Its
// drags come from a `HorizontalDragWrapper` (left only) or a `DragWrapper` inside it.
class SwipeToReplyArea : public QQuickItem, public HorizontalDragTargetProvider {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)
    Q_PROPERTY(double cueProgress READ cueProgress NOTIFY offsetChanged)
public:
    explicit SwipeToReplyArea(QQuickItem* parent = nullptr);
    double offset() const { return model_.offset(); }
    bool armed() const { return model_.armed(); }
    // Shares offsetChanged because the model computes the cue from the offset alone, so no
    // separate signal is needed.
    double cueProgress() const { return model_.cueProgress(); }
    // Points into this item, so the target must not be used after the item is destroyed, and the
    // receiver must not delete it.
    HorizontalDragTarget* horizontalDragTarget() override { return &model_; }
    SwipeToReplyModel& model() { return model_; }

signals:
    void offsetChanged();
    void armedChanged();
    void replied();

private:
    SwipeToReplyModel model_;
};

// One action tile of a swipeable row.
class SwipeAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString actionId MEMBER actionId_ NOTIFY changed)
    Q_PROPERTY(QString label MEMBER label_ NOTIFY changed)
    Q_PROPERTY(QString icon MEMBER icon_ NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY changed)
public:
    using QObject::QObject;
    // The properties are declared with MEMBER, so a QML write goes directly to the field and emits
    // changed() when the value differs. C++ code gets read access to the id and the label only.
    QString actionId() const { return actionId_; }
    QString label() const { return label_; }

signals:
    // One signal serves all four properties: changing the label also makes bindings on the icon or
    // the color evaluate again.
    void changed();
    void triggered();

private:
    QString actionId_, label_, icon_;
    QColor color_;
};

// A list row that reveals action tiles when swiped sideways. Without actions it is just its child.
class SwipeActionsRowArea : public GestureArea, public HorizontalDragTargetProvider {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString rowId READ rowId WRITE setRowId NOTIFY configChanged)
    Q_PROPERTY(orvel::design::SwipeGroup* group READ group WRITE setGroup NOTIFY configChanged)
    Q_PROPERTY(QQmlListProperty<orvel::design::SwipeAction> leadingActions READ leadingActions NOTIFY configChanged)
    Q_PROPERTY(QQmlListProperty<orvel::design::SwipeAction> trailingActions READ trailingActions NOTIFY configChanged)
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(bool armed READ armed NOTIFY offsetChanged)
    Q_PROPERTY(bool displaced READ displaced NOTIFY offsetChanged)
    Q_PROPERTY(double leadingPanelWidth READ leadingPanelWidth NOTIFY offsetChanged)
    Q_PROPERTY(double trailingPanelWidth READ trailingPanelWidth NOTIFY offsetChanged)
public:
    explicit SwipeActionsRowArea(QQuickItem* parent = nullptr);

    // The id and the group are stored in the model, not in the item, so both getters report what
    // the model currently works with.
    QString rowId() const { return model_.id(); }
    void setRowId(const QString& id);
    SwipeGroup* group() const { return model_.group(); }
    void setGroup(SwipeGroup* group);
    QQmlListProperty<SwipeAction> leadingActions();
    QQmlListProperty<SwipeAction> trailingActions();
    double offset() const { return model_.offset(); }
    bool armed() const { return model_.armed(); }
    bool displaced() const { return model_.displaced(); }
    double leadingPanelWidth() const { return model_.leadingPanelWidth(); }
    double trailingPanelWidth() const { return model_.trailingPanelWidth(); }

    // `leading` picks the side, and `index` counts within that side's tiles rather than over both
    // sides together.
    Q_INVOKABLE double tileWidth(bool leading, int index) const;
    Q_INVOKABLE void runAction(bool leading, int index);

    // The answer depends on the actions present at the time of the call. A row without actions
    // returns null and so offers nothing to drag; code that keeps the pointer instead of asking
    // again would miss actions being added or removed.
    HorizontalDragTarget* horizontalDragTarget() override { return model_.hasActions() ? &model_ : nullptr; }
    SwipeActionsRowModel& model() { return model_; }

signals:
    // Announces changes of the id, the group and both action lists alike.
    void configChanged();
    // Also the notify signal of armed, displaced and both panel widths. A change to one of those
    // has to emit it even when the offset itself stays put, or QML keeps showing the old value.
    void offsetChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    bool claimsPress(QPointF position) override;
    // A tap on a press this row claimed goes to the model, not to the content under it.
    void claimedTap() override { model_.tap(); }

private:
    void actionsChanged();
    void onActionTriggered(SwipeSide side, int index);
    // The list callbacks are static because QQmlListProperty stores plain function pointers; the
    // row they act on has to be found through the list argument.
    static void appendAction(QQmlListProperty<SwipeAction>* list, SwipeAction* action);
    static qsizetype countActions(QQmlListProperty<SwipeAction>* list);
    static SwipeAction* actionAt(QQmlListProperty<SwipeAction>* list, qsizetype index);
    static void clearActions(QQmlListProperty<SwipeAction>* list);

    SwipeActionsRowModel model_;
    // Plain pointers in the order of the tiles. QList does not delete what they point to, so
    // clearing a list leaves the action objects alive.
    QList<SwipeAction*> leading_, trailing_;
};

// A full-screen viewer closed by dragging it up or down. Once it has left it runs `dismissAction`, or
// pops its page when there is none; when neither is possible it comes back.
class DismissibleViewerArea : public GestureArea {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(double childScale READ childScale NOTIFY offsetChanged)
    Q_PROPERTY(double backdropOpacity READ backdropOpacity NOTIFY offsetChanged)
    Q_PROPERTY(bool dismissing READ dismissing NOTIFY dismissingChanged)
    Q_PROPERTY(QJSValue dismissAction READ dismissAction WRITE setDismissAction NOTIFY dismissActionChanged)
public:
    explicit DismissibleViewerArea(QQuickItem* parent = nullptr);
    double offset() const { return model_.offset(); }
    double childScale() const { return model_.childScale(); }
    double backdropOpacity() const { return model_.backdropOpacity(); }
    // Has its own signal, so bindings on it are not evaluated again at each step of a drag.
    bool dismissing() const { return model_.dismissing(); }
    QJSValue dismissAction() const { return dismissAction_; }
    void setDismissAction(const QJSValue& action);
    DismissibleViewerModel& model() { return model_; }

signals:
    void offsetChanged();
    void dismissingChanged();
    void dismissActionChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    DismissibleViewerModel model_;
    // A default-constructed QJSValue is undefined, which stands for "no action set" until QML
    // assigns one.
    QJSValue dismissAction_;
};

// A control dragged upward to trigger it.
class SlideHandleArea : public GestureArea {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double travel READ travel WRITE setTravel NOTIFY travelChanged)
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)
public:
    explicit SlideHandleArea(QQuickItem* parent = nullptr);
    double travel() const { return model_.travel(); }
    // Travel is the one property here that QML can write; the offset and the armed state follow
    // from the gesture.
    void setTravel(double travel);
    double offset() const { return model_.offset(); }
    bool armed() const { return model_.armed(); }

signals:
    void travelChanged();
    void offsetChanged();
    void armedChanged();
    // An event without a property behind it, so a handler has to be connected before the gesture
    // ends to notice it.
    void fired();

private:
    SlideHandleModel model_;
};

}  // namespace orvel::design
