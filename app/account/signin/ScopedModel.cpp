#include "account/signin/ScopedModel.h"

#include "account/AccountLog.h"
#include "foundation/providers/ProviderScope.h"

namespace orvel::account {

void ScopedModel::attach(ProviderContainer& container) {
    if (container_) return;
    container_ = &container;
    attached();
}

void ScopedModel::componentComplete() {
    if (container_) return;
    if (ProviderScope* scope = ProviderScope::of(this))
        attach(scope->container());
    else
        qCWarning(lcAccount) << metaObject()->className() << "has no provider scope above it";
}

}  // namespace orvel::account
