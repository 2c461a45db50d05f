/*
 * Links screen models to the provider scope above them and runs their route moves through the
 * navigator in its container. The navigator is read anew for each move, and pushRoute and goRoute
 * do nothing while there is no container or the navigator is null.
 */
#include "core/providers/ScopedViewModel.h"

#include "core/CoreLog.h"
#include "core/navigation/Navigator.h"
#include "core/providers/ProviderScope.h"
#include "core/text/ComingSoon.h"

namespace orvel {

ProviderContainer* scopeContainerOf(const QObject* model) {
    if (ProviderScope* scope = ProviderScope::of(model)) return &scope->container();
    qCWarning(lcCore) << model->metaObject()->className() << "has no provider scope above it";
    return nullptr;
}

void ScopedViewModel::pushRoute(const QString& location) const {
    if (!container()) return;
    if (std::shared_ptr<Navigator> navigator = container()->read(navigatorProvider)) navigator->pushLocation(location);
}

void ScopedViewModel::goRoute(const QString& location) const {
    if (!container()) return;
    if (std::shared_ptr<Navigator> navigator = container()->read(navigatorProvider)) navigator->go(location);
}

bool ScopedViewModel::hasScreen(const QString& location) const {
    if (!container()) return false;
    const std::shared_ptr<Navigator> navigator = container()->read(navigatorProvider);
    return navigator && navigator->hasScreen(location);
}

QString ScopedViewModel::pushFeature(const QString& location, const QString& feature) const {
    // hasScreen is also false without a container or navigator, so the caller then gets the
    // notice, not the empty answer that means the page was pushed.
    if (!hasScreen(location)) return comingSoonText(feature);
    pushRoute(location);
    return {};
}

}  // namespace orvel
