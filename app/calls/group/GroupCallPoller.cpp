/*
 * Polls one group's call state in a loop that holds itself only weakly: each fetch, once finished,
 * reports its result and sets the timer for the next one. Dropping the last outside reference
 * therefore ends the polling.
 */
#include "calls/group/GroupCallPoller.h"

#include "calls/api/CallsApi.h"
#include "core/async/Clock.h"
#include "core/async/Spawn.h"

namespace orvel::calls {

std::shared_ptr<GroupCallPoller> GroupCallPoller::start(std::shared_ptr<CallsApi> api, QString groupId,
                                                        TimerFactory* timers, Listener listener) {
    std::shared_ptr<GroupCallPoller> poller(
        new GroupCallPoller(std::move(api), std::move(groupId), timers, std::move(listener)));
    // Called here and not in the constructor, because weak_from_this() is empty until a shared
    // pointer owns the object.
    poller->fetchNow();
    return poller;
}

GroupCallPoller::GroupCallPoller(std::shared_ptr<CallsApi> api, QString groupId, TimerFactory* timers,
                                 Listener listener)
    : api_(std::move(api)), groupId_(std::move(groupId)), timers_(timers), listener_(std::move(listener)) {}

GroupCallPoller::~GroupCallPoller() = default;

void GroupCallPoller::fetchNow() { spawn(fetch(weak_from_this(), api_, groupId_), QStringLiteral("calls")); }

QCoro::Task<> GroupCallPoller::fetch(std::weak_ptr<GroupCallPoller> self, std::shared_ptr<CallsApi> api,
                                     QString groupId) {
    std::optional<GroupCallState> state;
    try {
        QCoro::Task<GroupCallState> request = api->getGroupCall(groupId);
        state = co_await std::move(request);
    } catch (...) {
        // A failed poll shows nothing; the last state stays until a new one arrives.
    }
    // The strong reference keeps the poller alive through the listener call, even if the listener
    // releases the last outside one.
    const std::shared_ptr<GroupCallPoller> poller = self.lock();
    if (!poller) co_return;
    if (state) poller->listener_(*state);
    // Set only after the fetch ends, so polls never overlap: a fetch of 3 s puts the starts 13 s
    // apart.
    poller->next_ = poller->timers_->singleShot(kPeriodMs, [self] {
        if (const std::shared_ptr<GroupCallPoller> p = self.lock()) p->fetchNow();
    });
}

}  // namespace orvel::calls
