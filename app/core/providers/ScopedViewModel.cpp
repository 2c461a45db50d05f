#include "core/providers/ScopedViewModel.h"

#include "core/CoreLog.h"
#include "core/locale/LanguageChanges.h"
#include "core/navigation/Navigator.h"
#include "core/providers/ProviderScope.h"
#include "core/text/ComingSoon.h"

namespace orvel {

ScopedViewModel::ScopedViewModel(QObject* parent) : QObject(parent) {
    connect(&LanguageChanges::instance(), &LanguageChanges::changed, this, [this] { retranslate(); });
}

ScopedViewModel::~ScopedViewModel() { *alive_ = false; }

void ScopedViewModel::attach(ProviderContainer& container) {
    if (container_) return;
    container_ = &container;
    attached();
}

void ScopedViewModel::componentComplete() {
    if (container_) return;
    if (ProviderScope* scope = ProviderScope::of(this))
        attach(scope->container());
    else
        qCWarning(lcCore) << metaObject()->className() << "has no provider scope above it";
}

void ScopedViewModel::pushRoute(const QString& location) const {
    if (!container_) return;
    if (std::shared_ptr<Navigator> navigator = container_->read(navigatorProvider)) navigator->pushLocation(location);
}

void ScopedViewModel::goRoute(const QString& location) const {
    if (!container_) return;
    if (std::shared_ptr<Navigator> navigator = container_->read(navigatorProvider)) navigator->go(location);
}

bool ScopedViewModel::hasScreen(const QString& location) const {
    if (!container_) return false;
    const std::shared_ptr<Navigator> navigator = container_->read(navigatorProvider);
    return navigator && navigator->hasScreen(location);
}

QString ScopedViewModel::pushFeature(const QString& location, const QString& feature) const {
    if (!hasScreen(location)) return comingSoonText(feature);
    pushRoute(location);
    return {};
}

}  // namespace orvel
