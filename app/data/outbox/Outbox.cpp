/*
 * Drives queued chat messages from the database through the transport and writes each outcome
 * back. A flush reads the queue, picks the due rows, sends them one at a time, completes or
 * reschedules each, and then plans a single timer that starts the next flush. Other calls can run
 * while a flush is suspended, so flushAgain_ and stopped_ are read again after awaits. The flags
 * carry no lock: calls belong on one thread.
 */
#include "data/outbox/Outbox.h"

#include "core/async/Spawn.h"
#include "data/DataLog.h"
#include "data/realtime/TvkErrors.h"
#include "data/transport/PacketTransport.h"

namespace orvel::data {
namespace {

DbDateTime stamp(const QDateTime& time) { return DbDateTime::fromQDateTime(time); }

// The rows of one pass, from all rows in creation order: those due now, except rows behind an older
// row of their chat that is not due yet, so a chat's messages never overtake one another after a
// failed attempt.
std::vector<OutboxRow> duePass(std::vector<OutboxRow> rows, const DbDateTime& now) {
    std::vector<OutboxRow> pass;
    // Chats with a row that is not due yet. With now = 3, chat A's rows due at 5 and 1 and chat
    // B's due at 2, A's first row puts A in here, its second is held back although due, and only
    // B's row passes.
    QSet<QString> waiting;
    for (OutboxRow& row : rows) {
        if (row.nextAttemptAt.microsSinceEpoch() > now.microsSinceEpoch()) {
            waiting.insert(row.chatId);
            continue;
        }
        if (!waiting.contains(row.chatId)) pass.push_back(std::move(row));
    }
    return pass;
}

}  // namespace

qint64 outboxRetryDelayMs(qint64 attempts) {
    // The upper bound keeps the shift far inside 64 bits, and zero counts as one attempt. Nine
    // attempts give 1000 << 9 = 512000, which the cap below cuts to 300000.
    const qint64 n = std::clamp<qint64>(attempts, 1, 20);
    return std::min<qint64>(qint64(1000) << n, 300000);
}

std::shared_ptr<Outbox> Outbox::create(std::shared_ptr<AppDatabase> database,
                                       std::shared_ptr<PacketTransport> transport, Clock& clock, TimerFactory& timers,
                                       OutboxPacketReader reader) {
    // The constructor is private, which rules out make_shared; shared ownership is required
    // because a flush calls shared_from_this.
    return std::shared_ptr<Outbox>(
        new Outbox(std::move(database), std::move(transport), clock, timers, std::move(reader)));
}

Outbox::Outbox(std::shared_ptr<AppDatabase> database, std::shared_ptr<PacketTransport> transport, Clock& clock,
               TimerFactory& timers, OutboxPacketReader reader)
    : database_(std::move(database)),
      transport_(std::move(transport)),
      clock_(clock),
      timers_(timers),
      reader_(std::move(reader)) {}

QCoro::Task<std::vector<OutboxRow>> Outbox::queuedRows() {
    const OutboxTable outbox = database_->outbox;
    auto queued = [outbox](DbSession& s) {
        return selectRows(s, outbox, {std::nullopt, {outbox.createdAt().ascending(), outbox.id().ascending()}, {}});
    };
    // Jobs are made in a statement of their own (GCC 12: core/async/Spawn.cpp).
    QCoro::Task<std::vector<OutboxRow>> query = database_->run(std::move(queued));
    std::vector<OutboxRow> rows = co_await std::move(query);
    co_return rows;
}

void Outbox::stop() {
    // A pass under way still works through the rows it picked; the flag prevents further passes,
    // new flushes and new timers.
    stopped_ = true;
    wake_.reset();
}

QCoro::Task<int> Outbox::flushOutbox() {
    if (busy_) {
        flushAgain_ = true;
        co_return 0;
    }
    if (!transport_ || stopped_) co_return 0;
    // Keeps the outbox alive across the awaits below, even if its owner lets go of it meanwhile.
    std::shared_ptr<Outbox> self = shared_from_this();
    busy_ = true;
    // Frees the outbox on every way out, a database exception included. It is declared after self
    // and so destroyed before it, while the outbox still exists. idle_ is emptied before
    // completing, so later waiters get a fresh completer.
    struct Release {
        Outbox& outbox;
        ~Release() {
            outbox.busy_ = false;
            if (auto idle = std::exchange(outbox.idle_, std::nullopt)) idle->complete();
        }
    } release{*this};

    int sent = 0;
    bool unavailable = false;
    // A flush asked for while the wake-up is planned takes another pass too: the row it was asked
    // for may have been stored after the planning read the queue.
    do {
        flushAgain_ = false;
        const DbDateTime now = stamp(clock_.now());
        // The pass is fixed here: rows stored while it runs are not seen until the queue is read
        // again.
        const std::vector<OutboxRow> rows = duePass(co_await queuedRows(), now);
        for (const OutboxRow& row : rows) {
            OutboundEnvelope envelope;
            envelope.clientMsgId = row.messageId;
            envelope.conversationId = row.chatId;
            envelope.packet = row.payload;
            envelope.priority = QStringLiteral("normal");
            if (reader_) {
                PacketRefs refs = reader_(row.payload);
                envelope.mediaRefs = std::move(refs.mediaRefs);
                envelope.privateOptions = std::move(refs.privateOptions);
            }

            // Carries the error text out of the handlers, because co_await is not allowed inside a
            // catch block.
            std::optional<QString> failure;
            try {
                co_await transport_->send(std::move(envelope));
            } catch (const TransportUnavailable& e) {
                failure = e.reason();
                unavailable = true;
            } catch (const TvkError& e) {
                failure = QStringLiteral("tvk_") + QString::number(e.code());
            } catch (...) {
                QString type;
                describeError(std::current_exception(), &type);
                failure = type;
            }
            if (failure) {
                co_await recordSendFailure(row, *failure);
                // Only the row that was tried gets a failed attempt; the rest keep their counts
                // and due times.
                if (unavailable) break;  // later rows would fail alike
                continue;
            }
            // The row goes only after the send has returned. An interruption between the two
            // leaves it queued, and it is sent again under the same clientMsgId.
            co_await completeOutboxEntry(row);
            ++sent;
        }
        // In a do-while, continue jumps to the condition, not to the top: flushAgain_ is still
        // true there, so another pass starts unless stop() was called, and no timer is planned in
        // between.
        if (flushAgain_ && !unavailable) continue;
        flushAgain_ = false;
        co_await scheduleWake();
    } while (flushAgain_ && !unavailable && !stopped_);
    flushAgain_ = false;
    co_return sent;
}

QCoro::Task<> Outbox::untilIdle() {
    if (!busy_) co_return;
    if (!idle_) idle_ = Completer<void>();
    // The copy shares its state with idle_, which Release empties before completing. Waiters
    // resume from the event loop, so another flush may have begun by then.
    Completer<void> idle = *idle_;
    co_await idle.future();
}

QCoro::Task<> Outbox::scheduleWake() {
    wake_.reset();
    if (stopped_ || !transport_ || !transport_->isAvailable()) co_return;
    const std::vector<OutboxRow> rows = co_await queuedRows();
    // A chat's rows go out behind its oldest one: the earliest of those decides.
    std::optional<qint64> dueMs;
    QSet<QString> seen;
    for (const OutboxRow& row : rows) {
        // Only the first row met for each chat counts. If A's rows are due at 5000 and 1000 and
        // B's at 8000, the timer is set for 5000, since A's second row could not go at 1000
        // anyway.
        if (seen.contains(row.chatId)) continue;
        seen.insert(row.chatId);
        const qint64 at = row.nextAttemptAt.millisSinceEpoch();
        if (!dueMs || at < *dueMs) dueMs = at;
    }
    // stop() may have run while the queue was being read; without this second check a timer would
    // be set after it.
    if (!dueMs || stopped_) co_return;
    // An overdue row would give a negative wait; it becomes 0.
    const qint64 delay = std::max<qint64>(0, *dueMs - clock_.nowMs());
    // The outbox owns the timer handle, so the callback holds it weakly and does not prolong its
    // life.
    std::weak_ptr<Outbox> weak = weak_from_this();
    wake_ = timers_.singleShot(delay, [weak] {
        auto self = weak.lock();
        if (!self || self->stopped_ || !self->transport_->isAvailable()) return;
        // The outbox is passed as a parameter, which the coroutine frame keeps; a capture would
        // die with the temporary lambda at the first suspension.
        spawn([](std::shared_ptr<Outbox> outbox) -> QCoro::Task<> { co_await outbox->flushOutbox(); }(self),
              QStringLiteral("outbox"));
    });
}

QCoro::Task<> Outbox::recordSendFailure(OutboxRow row, QString error) {
    const qint64 attempts = row.attempts + 1;
    const DbDateTime next = stamp(clock_.now().addMSecs(outboxRetryDelayMs(attempts)));
    qCDebug(lcData).noquote() << "outbox row" << row.id << "failed with" << error << "attempt" << attempts;
    const MessagesTable messages = database_->messages;
    const OutboxTable outbox = database_->outbox;
    auto write = [=](DbSession& s) {
        // A row with 11 earlier failures arrives here as attempt 12: its message shows as failed,
        // while the row stays and is due again in 300 s.
        if (attempts >= kOutboxFailedFromAttempt) {
            MessagesCompanion status;
            status.status = MessageStatus::failed;
            // A receipt may have come for a send whose acknowledgement was lost: that mark stays.
            updateRows(s, messages, status,
                       messages.id().equals(row.messageId) && messages.status().equals(MessageStatus::pending));
        }
        OutboxCompanion update;
        update.attempts = attempts;
        update.nextAttemptAt = next;
        update.lastError = std::optional<QString>(error);
        updateRows(s, outbox, update, outbox.id().equals(row.id));
    };
    QCoro::Task<> job = database_->run(std::move(write));
    co_await std::move(job);
}

QCoro::Task<> Outbox::completeOutboxEntry(OutboxRow row) {
    const MessagesTable messages = database_->messages;
    const OutboxTable outbox = database_->outbox;
    auto complete = [=](DbSession& s) {
        // Removal and mark share one transaction, so no message is left pending without a row to
        // send it. Failed is accepted below because a row is still tried after its twelfth
        // failure.
        s.remove(outbox, outbox.id().equals(row.id));
        MessagesCompanion status;
        status.status = MessageStatus::sent;
        // Only up: a receipt that came before the acknowledgement keeps its delivered or read.
        updateRows(s, messages, status,
                   messages.id().equals(row.messageId) && (messages.status().equals(MessageStatus::pending) ||
                                                           messages.status().equals(MessageStatus::failed)));
    };
    QCoro::Task<> job = database_->transaction(std::move(complete));
    co_await std::move(job);
}

QCoro::Task<> Outbox::retryOutboxNow(QString messageId) {
    const DbDateTime now = stamp(clock_.now());
    const MessagesTable messages = database_->messages;
    const OutboxTable outbox = database_->outbox;
    auto retry = [=](DbSession& s) {
        OutboxCompanion due;
        // Starting from zero, the next failure waits 2 s again and the failed mark is twelve
        // failures away. This only stores the change: the row goes with a later flush, and an
        // older row of the chat that is not due still holds it back.
        due.attempts = qint64(0);
        due.nextAttemptAt = now;
        updateRows(s, outbox, due, outbox.messageId().equals(messageId));
        MessagesCompanion status;
        status.status = MessageStatus::pending;
        updateRows(s, messages, status, messages.id().equals(messageId));
    };
    QCoro::Task<> job = database_->transaction(std::move(retry));
    co_await std::move(job);
}

}  // namespace orvel::data
