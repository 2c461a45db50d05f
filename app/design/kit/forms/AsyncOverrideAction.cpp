/*
 * Runs the handler as a detached coroutine and then decides on the fallback.
 */
#include "design/kit/forms/AsyncOverrideAction.h"

#include "core/async/Spawn.h"
#include "design/DesignLog.h"

namespace orvel::design {
namespace {

// Both parameters are taken by value, so they live in the coroutine frame and outlast the
// AsyncOverrideAction that started it.
QCoro::Task<> runOverride(AsyncOverrideAction::Handler handler, AsyncOverrideAction::Overridden overridden) {
    bool handled = false;
    try {
        if (handler) handled = co_await handler();
    } catch (...) {
        QString type;
        describeError(std::current_exception(), &type);
        qCWarning(lcDesign).noquote() << "override action failed with" << type << "- using the ordinary action";
        handled = false;
    }
    if (handled || !overridden.invoke) co_return;
    // Checked after the await, since the state may have changed while the handler ran.
    if (overridden.enabled && !overridden.enabled()) co_return;
    overridden.invoke();
}

}  // namespace

void AsyncOverrideAction::invoke(Overridden overridden) const {
    // The task is eager and runs on by itself; nothing waits for it.
    [[maybe_unused]] auto task = runOverride(handler_, std::move(overridden));
}

}  // namespace orvel::design
