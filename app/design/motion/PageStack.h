#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QVariant>
#include <vector>

#include "design/motion/PageRoute.h"

namespace orvel::design {

// Our own navigator: a stack of routes, each with its own enter and leave animation. The router drives
// it (push, pop, replace); swipe back and sheets drive it through the user-gesture flag and pops.
// Routes that were popped stay in the model until their animation has left the screen.
class PageStack : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(PageRoute* currentRoute READ currentRoute NOTIFY currentRouteChanged)
    Q_PROPERTY(bool userGestureInProgress READ userGestureInProgress NOTIFY userGestureInProgressChanged)
public:
    static constexpr qint64 kPageEnterMs = 300;
    static constexpr qint64 kPageLeaveMs = 300;
    static constexpr qint64 kSheetEnterMs = 250;
    static constexpr qint64 kSheetLeaveMs = 200;
    static constexpr qint64 kDialogMs = 150;
    static constexpr qint64 kOverlayEnterMs = 220;
    static constexpr qint64 kOverlayLeaveMs = 180;

    enum Roles { RouteRole = Qt::UserRole + 1 };

    explicit PageStack(QObject* parent = nullptr);
    ~PageStack() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Pushes a route; the stack owns it. The first route shows at once, later ones slide in.
    PageRoute* push(PageRoute::Options options);
    Q_INVOKABLE orvel::design::PageRoute* pushPage(QQmlComponent* component, const QVariantMap& properties = {},
                                                   const QString& name = {});
    Q_INVOKABLE orvel::design::PageRoute* pushSheet(QQmlComponent* component, const QVariantMap& options = {});
    Q_INVOKABLE orvel::design::PageRoute* pushDialog(QQmlComponent* component, const QVariantMap& properties = {});
    Q_INVOKABLE orvel::design::PageRoute* pushOverlay(QQmlComponent* component, const QVariantMap& properties = {});
    // Removes every route at once and shows `options` as the only one.
    PageRoute* replaceAll(PageRoute::Options options);

    // Pops the current route with `result`; false when there is nothing below it.
    Q_INVOKABLE bool pop(const QVariant& result = {});
    // Pops only when the current route can be popped and does not handle pops itself.
    Q_INVOKABLE bool maybePop(const QVariant& result = {});
    Q_INVOKABLE bool canPop() const;
    // Pops `route` when it is the current route.
    bool popRoute(PageRoute* route, const QVariant& result = {});

    PageRoute* currentRoute() const;
    const std::vector<PageRoute*>& routes() const { return routes_; }
    int indexOf(const PageRoute* route) const;

    // Dismisses the sheet, dialog or overlay shown last on any stack (Esc); false when none is showing.
    // A route that refuses to be popped stays, but still counts as showing.
    static bool dismissTopModal();

    bool userGestureInProgress() const { return gestureDepth_ > 0; }
    void didStartUserGesture();
    void didStopUserGesture();

signals:
    void countChanged();
    void currentRouteChanged();
    void userGestureInProgressChanged();

private:
    PageRoute* pushOf(PageRoute::Kind kind, QQmlComponent* component, const QVariantMap& properties);
    void adopt(PageRoute* route);
    void remove(PageRoute* route);
    void startLeaving(PageRoute* route);
    void onRouteStatus(PageRoute* route, AnimationStatus status);
    void updateTransitions();
    void notifyCurrent();

    std::vector<PageRoute*> routes_;
    int gestureDepth_ = 0;
    QPointer<PageRoute> lastCurrent_;
    bool lastLinear_ = false;
    bool tearingDown_ = false;
};

}  // namespace orvel::design
