#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "calls/api/GroupCallState.h"

namespace orvel {
class TimerFactory;
class TimerHandle;
}  // namespace orvel

namespace orvel::calls {

class CallsApi;

// Fetches one group's call state at once and then 10 s after each fetch ends, for as long as the
// poller lives. A failed fetch reports nothing; a fetch that never ends stops the polling.
class GroupCallPoller : public std::enable_shared_from_this<GroupCallPoller> {
public:
    static constexpr qint64 kPeriodMs = 10000;
    using Listener = std::function<void(const GroupCallState&)>;

    static std::shared_ptr<GroupCallPoller> start(std::shared_ptr<CallsApi> api, QString groupId, TimerFactory* timers,
                                                  Listener listener);
    ~GroupCallPoller();
    GroupCallPoller(const GroupCallPoller&) = delete;
    GroupCallPoller& operator=(const GroupCallPoller&) = delete;

private:
    GroupCallPoller(std::shared_ptr<CallsApi> api, QString groupId, TimerFactory* timers, Listener listener);
    void fetchNow();
    static QCoro::Task<> fetch(std::weak_ptr<GroupCallPoller> self, std::shared_ptr<CallsApi> api, QString groupId);

    std::shared_ptr<CallsApi> api_;
    QString groupId_;
    TimerFactory* timers_;
    Listener listener_;
    std::unique_ptr<TimerHandle> next_;
};

}  // namespace orvel::calls
