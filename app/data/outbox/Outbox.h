#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/async/Clock.h"
#include "data/realtime/Completer.h"
#include "data/store/AppDatabase.h"

namespace orvel::data {

class PacketTransport;

// The wait before the next try after `attempts` failed sends: 2^n s with n clamped to 1..20, at most
// 300 s (attempts 1..8 wait 2, 4, ... 256 s, later ones 300 s).
qint64 outboxRetryDelayMs(qint64 attempts);

// A message from its twelfth failed attempt on shows as failed (its row keeps being retried).
inline constexpr qint64 kOutboxFailedFromAttempt = 12;

// What the outbox reads from a stored packet for its envelope: the media references and the private
// options of a file payload (empty and none for anything else, including unreadable packets).
struct PacketRefs {
    QStringList mediaRefs;
    std::optional<nlohmann::ordered_json> privateOptions;
};
// The chats' reader of queued packets; without one every packet goes without references.
using OutboxPacketReader = std::function<PacketRefs(const QByteArray& packet)>;

// The persisted send queue of chat messages: sends due rows through the transport one by one, in
// creation order, deletes a row and marks its message sent when the transport has taken it, and
// otherwise reschedules the row with a doubling delay. A row also waits while an older row of its
// chat is not due yet, so messages of a chat keep their order across failed attempts.
//
// One flush runs at a time: a flush asked for meanwhile answers 0 at once and makes the running flush
// take one more pass (unless that one stopped because the transport is unavailable). While the
// transport is available, one single-shot timer wakes the outbox when the oldest row of some chat
// falls due.
class Outbox : public std::enable_shared_from_this<Outbox> {
public:
    static std::shared_ptr<Outbox> create(std::shared_ptr<AppDatabase> database,
                                          std::shared_ptr<PacketTransport> transport, Clock& clock = systemClock(),
                                          TimerFactory& timers = systemTimers(), OutboxPacketReader reader = {});

    // The number of rows sent by this flush (0 when another one runs). Only database failures raise.
    QCoro::Task<int> flushOutbox();
    // Bookkeeping of one failed send: attempts + 1, a pending message failed from the twelfth, the
    // next try after outboxRetryDelayMs, the error text.
    QCoro::Task<> recordSendFailure(OutboxRow row, QString error);
    // In one transaction: the row goes, its message becomes sent when it was pending or failed (a
    // delivered or read mark stays).
    QCoro::Task<> completeOutboxEntry(OutboxRow row);
    // In one transaction: the message's row is due now with no attempts, the message is pending again.
    QCoro::Task<> retryOutboxNow(QString messageId);

    bool busy() const { return busy_; }
    // Completes when no flush runs (at once when none does).
    QCoro::Task<> untilIdle();
    const std::shared_ptr<PacketTransport>& transport() const { return transport_; }
    // Stops the wake-up timer for good (the repository is closing).
    void stop();

private:
    Outbox(std::shared_ptr<AppDatabase> database, std::shared_ptr<PacketTransport> transport, Clock& clock,
           TimerFactory& timers, OutboxPacketReader reader);
    // Every queued row, oldest first (by creation time, then id).
    QCoro::Task<std::vector<OutboxRow>> queuedRows();
    QCoro::Task<> scheduleWake();

    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<PacketTransport> transport_;
    Clock& clock_;
    TimerFactory& timers_;
    OutboxPacketReader reader_;
    bool busy_ = false;
    bool flushAgain_ = false;
    bool stopped_ = false;
    std::unique_ptr<TimerHandle> wake_;
    std::optional<Completer<void>> idle_;
};

}  // namespace orvel::data
