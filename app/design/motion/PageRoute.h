#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QVariant>
#include <memory>

#include "design/motion/AnimationController.h"
#include "design/motion/PageTransition.h"
#include "design/motion/SwipeBack.h"

namespace orvel::design {

class PageStack;

// One entry of a page stack: a pushed page, a modal sheet, a dialog, or an overlay (a transparent page
// that fades in over the one below, which stays in place), with its own animation (0 = off screen,
// 1 = shown) and the transition values derived from it.
class PageRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("routes are made by a page stack")
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QQmlComponent* component READ component CONSTANT)
    Q_PROPERTY(QVariantMap properties READ properties CONSTANT)
    Q_PROPERTY(double progress READ progress NOTIFY transitionChanged)
    Q_PROPERTY(double incomingOffset READ incomingOffset NOTIFY transitionChanged)
    Q_PROPERTY(double outgoingOffset READ outgoingOffset NOTIFY transitionChanged)
    Q_PROPERTY(double incomingOpacity READ incomingOpacity NOTIFY transitionChanged)
    Q_PROPERTY(double coveredOpacity READ coveredOpacity NOTIFY transitionChanged)
    Q_PROPERTY(bool current READ isCurrent NOTIFY stateChanged)
    Q_PROPERTY(bool interactive READ interactive NOTIFY stateChanged)
    Q_PROPERTY(bool popped READ popped NOTIFY stateChanged)
    Q_PROPERTY(bool handlesPopItself READ handlesPopItself WRITE setHandlesPopItself NOTIFY stateChanged)
    Q_PROPERTY(bool fullHeight READ fullHeight CONSTANT)
    Q_PROPERTY(bool showHandle READ showHandle CONSTANT)
    Q_PROPERTY(QVariant backgroundColor READ backgroundColor CONSTANT)
    Q_PROPERTY(double swipeWidth READ swipeWidth WRITE setSwipeWidth NOTIFY swipeWidthChanged)
public:
    enum class Kind { Page, Sheet, Dialog, Overlay };
    Q_ENUM(Kind)

    struct Options {
        Kind kind = Kind::Page;
        QString name;
        QPointer<QQmlComponent> component;
        QVariantMap properties;
        bool fullHeight = false;
        bool showHandle = false;
        QVariant backgroundColor;  // a colour or a theme colour's name, or none for the surface colour
    };

    explicit PageRoute(Options options, QObject* parent = nullptr);
    ~PageRoute() override;

    Kind kind() const { return options_.kind; }
    QString name() const { return options_.name; }
    QQmlComponent* component() const { return options_.component; }
    QVariantMap properties() const { return options_.properties; }
    bool fullHeight() const { return options_.fullHeight; }
    bool showHandle() const { return options_.showHandle; }
    QVariant backgroundColor() const { return options_.backgroundColor; }

    AnimationController& controller() { return *controller_; }
    const AnimationController& controller() const { return *controller_; }
    PageStack* stack() const { return stack_; }
    SwipeBackGesture& swipeBack() { return swipeBack_; }

    double progress() const { return controller_->value(); }
    double incomingOffset() const { return values_.incomingOffset; }
    double outgoingOffset() const { return values_.outgoingOffset; }
    double incomingOpacity() const { return values_.incomingOpacity; }
    double coveredOpacity() const { return values_.coveredOpacity; }

    bool isCurrent() const;
    // A route that is leaving ignores input.
    bool interactive() const { return !popped_; }
    bool popped() const { return popped_; }
    bool handlesPopItself() const { return handlesPopItself_; }
    void setHandlesPopItself(bool value);
    // Whether the stack may pop this route: there is a route below it and it is not leaving.
    bool canBePopped() const;

    double swipeWidth() const { return swipeBack_.width(); }
    void setSwipeWidth(double width);

    // Swipe-back entry points for the view.
    Q_INVOKABLE bool canStartSwipeBack() const { return swipeBack_.canStartSwipeBack(); }
    // Closes this route without a result when it is the current one (a tap on a sheet's barrier).
    Q_INVOKABLE bool dismiss();

signals:
    void transitionChanged();
    void stateChanged();
    void swipeWidthChanged();
    // Emitted once, when the route is popped or removed, with its result (none when dismissed).
    void finished(const QVariant& result);

private:
    friend class PageStack;
    void applyTransition(const PageTransitionValues& values);
    void markPopped(const QVariant& result);
    void finishOnce(const QVariant& result);

    Options options_;
    std::unique_ptr<AnimationController> controller_;
    SwipeBackGesture swipeBack_;
    PageStack* stack_ = nullptr;
    quint64 pushOrder_ = 0;  // across every stack, for the app-wide Esc
    PageTransitionValues values_;
    TransitionCurve primaryCurve_, secondaryCurve_;
    const PageRoute* secondarySource_ = nullptr;
    bool popped_ = false;
    bool finished_ = false;
    bool handlesPopItself_ = false;
};

}  // namespace orvel::design
