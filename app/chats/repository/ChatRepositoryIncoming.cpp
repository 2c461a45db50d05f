// Delivered envelopes: stored messages, receipts, signals, system messages and privacy events, a run
// of them in one transaction. Lambdas are named before they are
// awaited (GCC 12: core/async/Spawn.cpp).

#include <QCoreApplication>
#include <algorithm>

#include "chats/ChatsLog.h"
#include "chats/ChatsTexts.h"
#include "chats/payload/ChatIds.h"
#include "chats/repository/ChatErrors.h"
#include "chats/repository/ChatRepository.h"
#include "chats/repository/IncomingBatch.h"
#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"

namespace orvel::chats {

using data::Attachment;
using data::DbDateTime;
using data::DeliveredEnvelope;
using data::DeliveryBatchOutcome;
using data::FormatError;
using data::MessageRow;
using data::MessagesTable;
using data::MessageStatus;
using data::selectRows;

namespace {

// Work per transaction of a run of deliveries, so the interface gets the event loop back in time.
constexpr qint64 kBatchBudgetMs = 50;

// A run decoded before its turn, by the repository that will apply it.
struct DecodedRun final : data::ReadAheadRun {
    const ChatRepository* by = nullptr;
    // Counts the envelopes handed in, not the ops made: with five envelopes and a malformed third
    // this stays 5 while `ops` holds two. applyIncomingBatch compares it with the size of the run
    // it is given.
    size_t envelopes = 0;
    std::shared_ptr<std::vector<IncomingOp>> ops = std::make_shared<std::vector<IncomingOp>>();
    // The failure of the envelope after the last op (a malformed privacy object), if any.
    std::exception_ptr malformed;
};

}  // namespace

DbDateTime ChatRepository::receivedAt(const DeliveredEnvelope& envelope) const {
    // A delivery without a server time is dated by its arrival, not by the epoch.
    const qint64 serverMs = envelope.serverTime.isValid() ? envelope.serverTime.toMSecsSinceEpoch() : 0;
    if (serverMs == 0) return DbDateTime::fromQDateTime(clock_.now());
    return DbDateTime::fromMillis(serverMs, false);
}

// Compares the address of the strings the decoder was built with to that of the current ones. A
// replaced decoder lives on for whoever still holds it, but envelopes it read no longer match in
// readIncomingAhead and are decoded again in the new language.
const std::shared_ptr<const IncomingDecoder>& ChatRepository::decoder() const {
    if (!decoder_ || &decoder_->strings() != &AppStrings::current())
        decoder_ = std::make_shared<const IncomingDecoder>(ownUserId_, AppStrings::current());
    return decoder_;
}

std::shared_ptr<const data::EnvelopeDecoder> ChatRepository::envelopeDecoder() const { return decoder(); }

// Both refusals answer a Drop rather than throw: a dropped envelope still counts as consumed, so
// it does not hold up the ones after it.
IncomingOp ChatRepository::systemOpOf(const DeliveredEnvelope& envelope) const {
    const std::optional<std::pair<QString, QString>> system = systemChatOf(envelope);
    if (!system) return incoming::Drop{};
    // System text goes only into system chats.
    if (!isSystemConversation(envelope.conversationId)) {
        qCWarning(lcChats) << "system delivery refused outside a system chat";
        return incoming::Drop{};
    }
    return incoming::SystemMessage{envelope.clientMsgId, envelope.conversationId, system->first, system->second,
                                   receivedAt(envelope)};
}

// Privacy is asked first, so an envelope that parses as a privacy event does not reach the system
// or message path, even when it is marked as system. A throw from the parsing passes through to
// the caller.
IncomingOp ChatRepository::incomingOpOf(const DeliveredEnvelope& envelope) const {
    if (std::optional<PrivacyEvent> event = parsePrivacyEvent(envelope)) return incoming::Privacy{std::move(*event)};
    if (envelope.isSystem) return systemOpOf(envelope);
    bool datedOnArrival = false;
    IncomingOp op = decoder()->opOf(envelope, &datedOnArrival);
    // The decoder only flags that the time is to be set, because the repository holds the clock.
    // std::get throws for any other op, so the flag may be raised for a Message only.
    if (datedOnArrival) std::get<incoming::Message>(op).at = receivedAt(envelope);
    return op;
}

// Stores first, then tells others: signals and privacy events are published and receipts sent only
// once the transaction has committed. A transaction that throws leaves through the co_await, so
// nothing is announced; a failure carried in `applied` still lets the consumed ops before it be
// announced.
QCoro::Task<DeliveryBatchOutcome> ChatRepository::applyOps(std::shared_ptr<const std::vector<IncomingOp>> run,
                                                           std::exception_ptr unreadable) {
    // Holds the repository across the suspension and until the queued receipts go out. Empty when
    // no shared_ptr owns the object; the receipts are then sent at once below, as nothing could
    // keep it alive for a later turn.
    const std::shared_ptr<ChatRepository> keep = weak_from_this().lock();
    const std::vector<IncomingOp>& ops = *run;
    DeliveryBatchOutcome outcome;
    if (!ops.empty()) {
        const bool writes = std::any_of(ops.begin(), ops.end(), [](const IncomingOp& op) {
            return !std::holds_alternative<incoming::Drop>(op) && !std::holds_alternative<incoming::Signal>(op);
        });
        AppliedOps applied;
        // Asked once a run, before it is stored: what the user sees when it begins.
        const std::vector<QString> lookedAt = writes ? chatsLookedAt(ops) : std::vector<QString>();
        if (writes) {
            auto db = database_;
            const PreviewContext context = previewContextFor(ownUserId_);
            // Runs on the database worker, so it captures copies and shared handles and does not
            // touch `this`.
            auto apply = [db, run, context, lookedAt](data::DbSession& s) {
                return applyIncomingOps(s, *db, *run, context, kBatchBudgetMs, lookedAt);
            };
            applied = co_await db->transaction(std::move(apply));
        } else {
            // Drops and signals only: nothing to store.
            applied.consumed = int(ops.size());
            applied.stored.assign(ops.size(), false);
        }
        outcome.consumed = applied.consumed;
        outcome.failure = applied.failure;
        // After the commit: what listeners hear of, and one receipt per conversation: read for a
        // chat the user looked at, delivered for any other.
        std::vector<std::pair<QString, QStringList>> receipts;
        // Walks the consumed ops only. With ten ops and six consumed, ops 6 to 9 are neither
        // published nor receipted here.
        for (int i = 0; i < applied.consumed; ++i) {
            const IncomingOp& op = ops[size_t(i)];
            if (const auto* signal = std::get_if<incoming::Signal>(&op)) {
                publishLater(incomingSignals_, signal->signal);
            } else if (const auto* privacy = std::get_if<incoming::Privacy>(&op)) {
                publishLater(privacyEvents_, privacy->event);
            } else if (const auto* m = std::get_if<incoming::Message>(&op);
                       m && applied.stored[size_t(i)] && !m->fromMe) {
                // Groups ids by chat in order of first appearance: a1 in A, b1 in B, a2 in A
                // become A with a1 and a2, then B with b1. Own messages and ones not reported as
                // stored get no receipt.
                auto it =
                    std::find_if(receipts.begin(), receipts.end(), [&](const auto& r) { return r.first == m->chatId; });
                if (it == receipts.end()) {
                    receipts.emplace_back(m->chatId, QStringList{});
                    it = receipts.end() - 1;
                }
                it->second.append(m->id);
            }
        }
        // Written once the event loop turns, so the next run goes to the store first.
        const bool anyReceipt = !receipts.empty();
        // Mutable because the ids are moved out, so it is good for one call. It uses the
        // `lookedAt` answer taken before the transaction, so the receipt agrees with how the
        // messages were stored even if the user has left the chat since.
        auto sendAll = [receipts = std::move(receipts), lookedAt](ChatRepository& self) mutable {
            for (auto& [chatId, ids] : receipts) {
                const bool read = std::find(lookedAt.begin(), lookedAt.end(), chatId) != lookedAt.end();
                spawn(self.sendReceipt(chatId, read ? ReceiptKind::read : ReceiptKind::delivered, std::move(ids)),
                      QStringLiteral("receipt"));
            }
        };
        if (!keep)
            sendAll(*this);
        else if (anyReceipt)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [keep, sendAll = std::move(sendAll)]() mutable { sendAll(*keep); },
                Qt::QueuedConnection);
        // `unreadable` belongs to the envelope after the last op, so it is reported only when
        // every op was consumed. With ten ops, a malformed eleventh and a stop after six, the
        // answer is 6 and no failure; the caller has to come back for the rest.
        if (outcome.failure || outcome.consumed < int(ops.size())) co_return outcome;
    }
    outcome.failure = unreadable;
    co_return outcome;
}

data::ReadAheadPtr ChatRepository::readIncomingAhead(const std::vector<DeliveredEnvelope>& envelopes) const {
    auto run = std::make_shared<DecodedRun>();
    run->by = this;
    run->envelopes = envelopes.size();
    run->ops->reserve(envelopes.size());
    const std::shared_ptr<const IncomingDecoder>& current = decoder();
    for (const DeliveredEnvelope& envelope : envelopes) {
        // Read as it arrived, for this user in this language.
        if (const auto* read = dynamic_cast<const DecodedIncoming*>(envelope.decoded.get());
            read && read->by == current && read->op) {
            // Takes the op out of the envelope's decoded result instead of copying it. The reset
            // below leaves that result empty, so reading the same envelope a second time falls
            // through to incomingOpOf and decodes it afresh.
            run->ops->push_back(std::move(*read->op));
            read->op.reset();
            if (read->datedOnArrival) std::get<incoming::Message>(run->ops->back()).at = receivedAt(envelope);
            continue;
        }
        try {
            run->ops->push_back(incomingOpOf(envelope));
        } catch (...) {
            // A malformed privacy object: the ones before it are applied, it is not acknowledged.
            run->malformed = std::current_exception();
            // Later envelopes are left unread: applying them would step over the failed one.
            break;
        }
    }
    return run;
}

QCoro::Task<DeliveryBatchOutcome> ChatRepository::applyIncomingBatch(std::vector<DeliveredEnvelope> envelopes,
                                                                     data::ReadAheadPtr ahead) {
    const auto* decoded = dynamic_cast<const DecodedRun*>(ahead.get());
    // Only the number of envelopes is compared, not their content, so a caller must pass the run
    // made from these very envelopes. `ahead` stays in the coroutine's frame and keeps `decoded`
    // valid through the await.
    if (!decoded || decoded->by != this || decoded->envelopes != envelopes.size()) {
        ahead = readIncomingAhead(envelopes);
        decoded = static_cast<const DecodedRun*>(ahead.get());
    }
    DeliveryBatchOutcome outcome = co_await applyOps(decoded->ops, decoded->malformed);
    co_return outcome;
}

QCoro::Task<> ChatRepository::applyIncomingMessage(DeliveredEnvelope envelope) {
    std::vector<DeliveredEnvelope> one;
    one.push_back(std::move(envelope));
    const DeliveryBatchOutcome outcome = co_await applyIncomingBatch(std::move(one));
    if (outcome.failure) std::rethrow_exception(outcome.failure);
}

// Goes to systemOpOf directly, without the privacy check or the look at `isSystem` that
// incomingOpOf makes; the limit to system conversations still holds.
QCoro::Task<> ChatRepository::applySystemEnvelope(DeliveredEnvelope envelope) {
    auto ops = std::make_shared<const std::vector<IncomingOp>>(std::vector<IncomingOp>{systemOpOf(envelope)});
    const DeliveryBatchOutcome outcome = co_await applyOps(std::move(ops), nullptr);
    if (outcome.failure) std::rethrow_exception(outcome.failure);
}

QCoro::Task<> ChatRepository::applyPrivacyEvent(PrivacyEvent event) {
    auto ops =
        std::make_shared<const std::vector<IncomingOp>>(std::vector<IncomingOp>{incoming::Privacy{std::move(event)}});
    const DeliveryBatchOutcome outcome = co_await applyOps(std::move(ops), nullptr);
    if (outcome.failure) std::rethrow_exception(outcome.failure);
}

// The deletion and the preview share one transaction, so no reader sees a chat whose preview still
// quotes a deleted message.
QCoro::Task<> ChatRepository::deleteMessagesByClientIds(QString chatId, QStringList messageIds) {
    auto db = database_;
    const std::vector<QString> ids(messageIds.begin(), messageIds.end());
    const PreviewContext context = previewContextFor(ownUserId_);
    auto remove = [db, chatId, ids, context](data::DbSession& s) {
        deleteMessagesIn(s, *db, chatId, ids);
        refreshPreviewIn(s, *db, chatId, context);
    };
    co_await db->transaction(std::move(remove));
}

QCoro::Task<> ChatRepository::refreshChatPreview(QString chatId) {
    auto db = database_;
    const PreviewContext context = previewContextFor(ownUserId_);
    auto refresh = [db, chatId, context](data::DbSession& s) { refreshPreviewIn(s, *db, chatId, context); };
    co_await db->transaction(std::move(refresh));
}

// The cutoff itself is kept: with messages at 09:00, 10:00 and 11:00 and a cutoff of 10:00, only
// the first goes and the answer is 1. Rows are selected and deleted in one transaction, so the
// count matches what was deleted.
QCoro::Task<qint64> ChatRepository::purgeChatMessages(QString chatId, QDateTime cutoff) {
    auto db = database_;
    const PreviewContext context = previewContextFor(ownUserId_);
    const DbDateTime before = DbDateTime::fromQDateTime(cutoff);
    auto purge = [db, chatId, before, context](data::DbSession& s) -> qint64 {
        const MessagesTable& m = db->messages;
        const auto rows = selectRows(s, m, {m.chatId().equals(chatId) && m.sentAt().lessThan(before), {}, {}});
        // Nothing matched, so the preview is left alone and nothing is written.
        if (rows.empty()) return 0;
        std::vector<QString> ids;
        ids.reserve(rows.size());
        for (const MessageRow& r : rows) ids.push_back(r.id);
        deleteMessagesIn(s, *db, chatId, ids);
        refreshPreviewIn(s, *db, chatId, context);
        return qint64(rows.size());
    };
    const qint64 purged = co_await db->transaction(std::move(purge));
    co_return purged;
}

}  // namespace orvel::chats
