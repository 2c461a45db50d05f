#include "data/outbox/Outbox.h"

#include "data/DataLog.h"
#include "data/realtime/TvkErrors.h"
#include "data/transport/PacketTransport.h"
#include "core/async/Spawn.h"

namespace orvel {
namespace {

using Json = nlohmann::ordered_json;

// The file payload of a packet ("ORV" and any fourth byte, then UTF-8 JSON), or none.
std::optional<Json> filePayloadOf(const QByteArray& packet) {
    if (packet.size() < 4 || !packet.startsWith("ORV")) return std::nullopt;
    const Json payload = Json::parse(packet.begin() + 4, packet.end(), nullptr, false);
    if (payload.is_discarded() || !payload.is_object()) return std::nullopt;
    auto file = payload.find("file");
    if (file == payload.end() || !file->is_object()) return std::nullopt;
    auto id = file->find("id");
    if (id == file->end() || !id->is_string()) return std::nullopt;
    return *file;
}

DbDateTime stamp(const QDateTime& time) { return DbDateTime::fromQDateTime(time); }

// The rows of one pass, from all rows in creation order: those due now, except rows behind an older
// row of their chat that is not due yet, so a chat's messages never overtake one another after a
// failed attempt.
std::vector<OutboxRow> duePass(std::vector<OutboxRow> rows, const DbDateTime& now) {
    std::vector<OutboxRow> pass;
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
    const qint64 n = std::clamp<qint64>(attempts, 1, 20);
    return std::min<qint64>(qint64(1000) << n, 300000);
}

OutboxPacketReaders defaultOutboxPacketReaders() {
    OutboxPacketReaders readers;
    readers.mediaRefs = [](const QByteArray& packet) {
        const auto file = filePayloadOf(packet);
        return file ? QStringList{QString::fromStdString((*file)["id"].get<std::string>())} : QStringList{};
    };
    readers.privateOptions = [](const QByteArray& packet) -> std::optional<Json> {
        const auto file = filePayloadOf(packet);
        if (!file) return std::nullopt;
        auto options = file->find("private");
        if (options == file->end() || !options->is_object()) return std::nullopt;
        return *options;
    };
    return readers;
}

std::shared_ptr<Outbox> Outbox::create(std::shared_ptr<AppDatabase> database, std::shared_ptr<PacketTransport> transport,
                                       Clock& clock, TimerFactory& timers, OutboxPacketReaders readers) {
    return std::shared_ptr<Outbox>(new Outbox(std::move(database), std::move(transport), clock, timers, std::move(readers)));
}

Outbox::Outbox(std::shared_ptr<AppDatabase> database, std::shared_ptr<PacketTransport> transport, Clock& clock,
               TimerFactory& timers, OutboxPacketReaders readers)
    : database_(std::move(database)), transport_(std::move(transport)), clock_(clock), timers_(timers),
      readers_(std::move(readers)) {}

void Outbox::stop() {
    stopped_ = true;
    wake_.reset();
}

QCoro::Task<int> Outbox::flushOutbox() {
    if (busy_) {
        flushAgain_ = true;
        co_return 0;
    }
    if (!transport_ || stopped_) co_return 0;
    std::shared_ptr<Outbox> self = shared_from_this();
    busy_ = true;
    struct Release {
        Outbox& outbox;
        ~Release() { outbox.busy_ = false; }
    } release{*this};

    const OutboxTable outbox = database_->outbox;
    int sent = 0;
    bool unavailable = false;
    do {
        flushAgain_ = false;
        const DbDateTime now = stamp(clock_.now());
        auto queued = [outbox](db::DbSession& s) {
            return selectRows(s, outbox, {std::nullopt, {outbox.createdAt().ascending(), outbox.id().ascending()}, {}});
        };
        // Jobs are made in a statement of their own: GCC 12 may destroy a function object twice when it
        // is passed inside the co_await expression.
        QCoro::Task<std::vector<OutboxRow>> query = database_->run(std::move(queued));
        const std::vector<OutboxRow> rows = duePass(co_await std::move(query), now);
        for (const OutboxRow& row : rows) {
            OutboundEnvelope envelope;
            envelope.clientMsgId = row.messageId;
            envelope.conversationId = row.chatId;
            envelope.packet = row.payload;
            envelope.priority = QStringLiteral("normal");
            envelope.mediaRefs = readers_.mediaRefs(row.payload);
            envelope.privateOptions = readers_.privateOptions(row.payload);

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
                if (unavailable) break;  // later rows would fail alike
                continue;
            }
            co_await completeOutboxEntry(row);
            ++sent;
        }
    } while (flushAgain_ && !unavailable && !stopped_);
    flushAgain_ = false;
    co_await scheduleWake();
    co_return sent;
}

QCoro::Task<> Outbox::scheduleWake() {
    wake_.reset();
    if (stopped_ || !transport_ || !transport_->isAvailable()) co_return;
    const OutboxTable outbox = database_->outbox;
    auto queued = [outbox](db::DbSession& s) {
        return selectRows(s, outbox, {std::nullopt, {outbox.createdAt().ascending(), outbox.id().ascending()}, {}});
    };
    QCoro::Task<std::vector<OutboxRow>> query = database_->run(std::move(queued));
    const std::vector<OutboxRow> rows = co_await std::move(query);
    // A chat's rows go out behind its oldest one: the earliest of those decides.
    std::optional<qint64> dueMs;
    QSet<QString> seen;
    for (const OutboxRow& row : rows) {
        if (seen.contains(row.chatId)) continue;
        seen.insert(row.chatId);
        const qint64 at = row.nextAttemptAt.millisSinceEpoch();
        if (!dueMs || at < *dueMs) dueMs = at;
    }
    if (!dueMs || stopped_) co_return;
    const qint64 delay = std::max<qint64>(0, *dueMs - clock_.nowMs());
    std::weak_ptr<Outbox> weak = weak_from_this();
    wake_ = timers_.singleShot(delay, [weak] {
        auto self = weak.lock();
        if (!self || self->stopped_ || !self->transport_->isAvailable()) return;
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
    auto write = [=](db::DbSession& s) {
        if (attempts >= kOutboxFailedFromAttempt) {
            MessagesCompanion status;
            status.status = MessageStatus::failed;
            updateRows(s, messages, status, messages.id().equals(row.messageId));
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
    auto complete = [=](db::DbSession& s) {
        s.remove(outbox, outbox.id().equals(row.id));
        MessagesCompanion status;
        status.status = MessageStatus::sent;
        updateRows(s, messages, status, messages.id().equals(row.messageId));
    };
    QCoro::Task<> job = database_->transaction(std::move(complete));
    co_await std::move(job);
}

QCoro::Task<> Outbox::retryOutboxNow(QString messageId) {
    const DbDateTime now = stamp(clock_.now());
    const MessagesTable messages = database_->messages;
    const OutboxTable outbox = database_->outbox;
    auto retry = [=](db::DbSession& s) {
        OutboxCompanion due;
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

}  // namespace orvel
