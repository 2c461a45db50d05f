#include "calls/host/IncomingCallHostModel.h"

#include "calls/host/CallHost.h"
#include "core/providers/ProviderScope.h"

namespace orvel::calls {

IncomingCallHostModel::IncomingCallHostModel(QObject* parent) : QObject(parent) {}
IncomingCallHostModel::~IncomingCallHostModel() = default;

void IncomingCallHostModel::componentComplete() {
    ProviderScope* scope = ProviderScope::of(this);
    if (!scope) return;
    host_ = std::make_unique<CallHost>(scope->container());
    emit attachedChanged();
}

}  // namespace orvel::calls
