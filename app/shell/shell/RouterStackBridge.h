#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>

#include "design/motion/PageRoute.h"
#include "design/motion/PageStack.h"

namespace orvel::shell {

class Router;

// Keeps the kit's page stack in step with the router: pages the router pushes slide in, pages it
// removes slide out, a replaced stack is shown at once; a page the user pops (swipe back, a back
// link) pops the router too. Sheets and dialogs that the kit pushes itself are left alone.
class RouterStackBridge : public QObject {
    Q_OBJECT
public:
    // `page` shows one router page; it is created with the properties screen, screenArguments and
    // pageArguments.
    RouterStackBridge(Router* router, design::PageStack* stack, QQmlComponent* page, QObject* parent = nullptr);

    design::PageStack* stack() const { return stack_; }
    void sync();

private:
    struct Tracked {
        QString key;
        QPointer<design::PageRoute> route;
    };
    design::PageRoute::Options optionsFor(int index) const;
    void track(const QString& key, design::PageRoute* route);
    void userPopped(design::PageRoute* route, const QVariant& result);

    QPointer<Router> router_;
    QPointer<design::PageStack> stack_;
    QPointer<QQmlComponent> page_;
    QList<Tracked> tracked_;
    bool syncing_ = false;
};

}  // namespace orvel::shell
