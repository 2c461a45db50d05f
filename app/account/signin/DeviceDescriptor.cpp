/*
 * Builds the device object, letting a push-token lookup race a timer so that a slow source cannot
 * hold up the sign-in. Both sides share one PushRace: describeDevice arms the timer, starts the
 * getter and then waits, and the first call of settle stores the value and resumes it. The losing
 * side finds a result already there and changes nothing.
 */
#include "account/signin/DeviceDescriptor.h"

#include <coroutine>
#include <memory>

#include "account/AccountLog.h"
#include "core/text/PlatformName.h"

namespace orvel::account {

using data::Json;

namespace {

// The push value of the descriptor, settled by whichever comes first: the getter or the time limit.
struct PushRace {
    std::optional<Json> result;
    std::coroutine_handle<> waiter;
    std::unique_ptr<TimerHandle> timer;

    void settle(Json value) {
        if (result) return;
        result = std::move(value);
        // The result has to be stored before this, since the resumed coroutine reads it at once.
        // Clearing waiter first leaves no handle behind that could be resumed twice.
        if (auto handle = std::exchange(waiter, nullptr)) handle.resume();
    }
};

Json pushJson(const std::optional<PushTokenMap>& map) {
    // No map becomes JSON null, while an empty map becomes {}.
    if (!map) return nullptr;
    Json out = Json::object();
    for (auto it = map->cbegin(); it != map->cend(); ++it) out[it.key().toStdString()] = it.value().toStdString();
    return out;
}

QCoro::Task<> runGetter(PushTokenGetter getter, std::shared_ptr<PushRace> race) {
    // Stays an empty object if the getter throws.
    Json value = Json::object();
    try {
        value = pushJson(co_await getter());
    } catch (...) {
        qCInfo(lcAccount) << "push token source failed; sending no push tokens";
    }
    if (race->timer) race->timer->cancel();
    race->settle(std::move(value));
}

struct PushAwaiter {
    std::shared_ptr<PushRace> race;
    // The getter can finish without suspending, before anyone waits. settle then had no handle to
    // resume, so suspending here would never end.
    bool await_ready() const { return race->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { race->waiter = handle; }
    Json await_resume() { return std::move(*race->result); }
};

}  // namespace

QCoro::Task<Json> describeDevice(PushTokenGetter pushTokens, TimerFactory& timers) {
    Json push = Json::object();
    if (pushTokens) {
        auto race = std::make_shared<PushRace>();
        // Weak because the race owns this timer: a strong pointer in the callback would let the
        // two keep each other alive.
        race->timer = timers.singleShot(kPushTokenWaitMs, [weak = std::weak_ptr<PushRace>(race)] {
            if (auto r = weak.lock()) r->settle(Json::object());
        });
        // The getter may outlive the wait; it only settles a race that is already decided.
        QCoro::Task<> getter = runGetter(std::move(pushTokens), race);
        PushAwaiter settled{race};
        push = co_await settled;
    }
    Json device = Json::object();
    device["platform"] = platformId().toStdString();
    device["name"] = platformDeviceName().toStdString();
    device["push"] = std::move(push);
    co_return device;
}

}  // namespace orvel::account
