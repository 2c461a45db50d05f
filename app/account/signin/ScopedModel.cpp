/*
 * Connects a QML screen model to the provider container and the router. The container arrives
 * through attach(), called directly or from componentComplete() with the scope found above the
 * model; the first one stays. The route methods read the router from it at each call and do
 * nothing without a container or router.
 */
#include "account/signin/ScopedModel.h"

#include <QQmlEngine>

#include "account/AccountLog.h"
#include "design/kit/KitTexts.h"
#include "foundation/providers/ProviderScope.h"
#include "foundation/routing/RouteTable.h"
#include "foundation/routing/Router.h"
#include "foundation/routing/RouterProvider.h"
#include "foundation/shell/AppShell.h"

namespace orvel::account {

void ScopedModel::attach(ProviderContainer& container) {
    if (container_) return;
    // Set before attached() runs, so that an override can already use container(). The pointer is
    // not owned, so the container must outlive the model.
    container_ = &container;
    attached();
}

void ScopedModel::pushRoute(const QString& location) const {
    if (!container_) return;
    if (std::shared_ptr<Router> router = container_->read(routerProvider)) router->pushLocation(location);
}

QString ScopedModel::pushFeature(const QString& location, const QString& feature) const {
    if (!locationHasScreen(location)) return design::kittext::comingSoon(feature);
    pushRoute(location);
    return {};
}

void ScopedModel::goRoute(const QString& location) const {
    if (!container_) return;
    if (std::shared_ptr<Router> router = container_->read(routerProvider)) router->go(location);
}

void ScopedModel::componentComplete() {
    // Connected before the container check, so that a model attached directly follows language
    // changes too.
    if (AppShell* shell = AppShell::forEngine(qmlEngine(this)))
        connect(shell, &AppShell::languageChanged, this, [this] { retranslate(); });
    if (container_) return;
    if (ProviderScope* scope = ProviderScope::of(this))
        attach(scope->container());
    else
        qCWarning(lcAccount) << metaObject()->className() << "has no provider scope above it";
}

}  // namespace orvel::account
