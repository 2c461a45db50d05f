// Own messages: the one-transaction send road, retry, receipts and read marks. Lambdas are named
// before they are awaited (GCC 12: core/async/Spawn.cpp).

#include <algorithm>

#include "chats/ChatsLog.h"
#include "chats/ChatsTexts.h"
#include "chats/payload/AttachmentPreview.h"
#include "chats/payload/ChatIds.h"
#include "chats/repository/ChatErrors.h"
#include "chats/repository/ChatRepository.h"
#include "chats/repository/IdChunks.h"
#include "chats/repository/MessageValidation.h"
#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"
#include "data/outbox/Outbox.h"
#include "data/store/StoreQueries.h"
#include "data/transport/PacketTransport.h"

namespace orvel::chats {

using data::Attachment;
using data::ChatMessage;
using data::ChatsCompanion;
using data::DbDateTime;
using data::insertRow;
using data::MessageRow;
using data::MessagesCompanion;
using data::messagesCompanionForInsert;
using data::MessageStatus;
using data::OutboundEnvelope;
using data::Outbox;
using data::outboxCompanionForInsert;
using data::PacketTransport;
using data::selectRows;
using data::unreadIncomingOf;
using data::updateRows;

// Writes the chat's preview, the message row and the outbox row in one transaction, so a message
// is never stored without its queued packet. The caller gets the message back as pending; delivery
// happens later, through the outbox.
QCoro::Task<ChatMessage> ChatRepository::sendChatMessage(QString chatId, MessagePayload payload, QString body,
                                                         QString lastText, std::optional<Attachment> attachment) {
    // Holds a shared reference across the co_await, so the repository outlives the suspension even
    // if its owner lets go meanwhile.
    const std::shared_ptr<ChatRepository> keep = weak_from_this().lock();
    const DbDateTime now = DbDateTime::fromQDateTime(clock_.now());
    // One id names both the message row and its outbox row, which is how deletion and retry find
    // the queued packet again.
    const QString id = newUuidV4();
    // Encoded before the transaction opens: a payload that fails to encode throws with nothing
    // written.
    const QByteArray packet = codec_.encodePacket(payloadToJson(payload));
    const QString you = uiText(chat_texts::you);
    const std::optional<QString> attachmentText =
        attachment ? std::optional<QString>(attachmentJsonText(*attachment)) : std::nullopt;
    // Local copies, so the [=] lambda below captures these values rather than `this`.
    auto db = database_;
    const QString own = ownUserId_;
    auto store = [=](data::DbSession& s) {
        ChatsCompanion chat;
        chat.lastText = lastText;
        chat.lastAuthor = std::optional<QString>(you);
        chat.lastAt = std::optional<DbDateTime>(now);
        // An empty optional is still an assigned value: it clears the hint, while fields left
        // unassigned keep what they hold.
        chat.hint = std::optional<QString>();
        // The update doubles as the existence check: no matched row means no such chat, and the
        // throw comes before the message and its packet are inserted.
        if (updateRows(s, db->chats, chat, db->chats.id().equals(chatId)) == 0)
            throw ChatStateError(QString::fromUtf16(chat_errors::chatNotFound));
        MessagesCompanion message = messagesCompanionForInsert(id, chatId, own, body, now, MessageStatus::pending);
        message.attachment = attachmentText;
        insertRow(s, db->messages, message);
        insertRow(s, db->outbox, outboxCompanionForInsert(id, chatId, packet, now, now));
    };
    co_await db->transaction(std::move(store));
    // Stored and queued: the outbox sends it in the background, the caller need not wait for that.
    wakeOutbox();
    // Built from the values just stored instead of reading the row back; the attachment can be
    // moved now because its JSON text was taken earlier.
    ChatMessage stored{id, chatId, own, body, now, MessageStatus::pending, std::move(attachment)};
    co_return stored;
}

QCoro::Task<> ChatRepository::outboxIdle() {
    if (!outbox_) co_return;
    // The local copy keeps the outbox alive during the wait; the repository itself is not held.
    const std::shared_ptr<Outbox> outbox = outbox_;
    co_await outbox->untilIdle();
}

// Starts an outbox pass without waiting for it; does nothing without an outbox or once the
// repository is closed.
void ChatRepository::wakeOutbox() {
    if (!outbox_ || closed_) return;
    // The outbox comes in as a parameter, not a capture: parameters are copied into the
    // coroutine's frame, while captures would die with this lambda when wakeOutbox returns.
    auto flush = [](std::shared_ptr<Outbox> outbox) -> QCoro::Task<> {
        // Nobody awaits this pass, so its errors end here in the log.
        try {
            co_await outbox->flushOutbox();
        } catch (...) {
            qCWarning(lcChats) << "outbox pass failed:" << describeError(std::current_exception());
        }
    };
    spawn(flush(outbox_), QStringLiteral("outbox"));
}

QCoro::Task<ChatMessage> ChatRepository::sendTextMessage(QString chatId, QString text) {
    // The validated text, not the raw input, serves as payload, stored body and chat preview
    // alike.
    const QString trimmed = validateMessageText(text);
    MessagePayload payload = TextPayload{trimmed};
    ChatMessage sent = co_await sendChatMessage(std::move(chatId), std::move(payload), trimmed, trimmed);
    co_return sent;
}

QCoro::Task<ChatMessage> ChatRepository::sendFileMessage(QString chatId, Attachment attachment, QString caption) {
    const QString checked = checkCaption(caption);
    // For a file the two texts differ: the body is the checked caption alone, the chat list shows
    // this preview.
    const QString preview = attachmentPreview(attachment, checked);
    // Copies the attachment, since the call below moves the original into the stored message.
    MessagePayload payload = FilePayload{attachment, checked};
    ChatMessage sent = co_await sendChatMessage(std::move(chatId), std::move(payload), checked, preview,
                                                std::optional<Attachment>(std::move(attachment)));
    co_return sent;
}

// Unlike wakeOutbox, waits for the pass, passes its errors on and answers the outbox's count, or 0
// without an outbox.
QCoro::Task<int> ChatRepository::flushOutbox() {
    if (!outbox_) co_return 0;
    const std::shared_ptr<ChatRepository> keep = weak_from_this().lock();
    const int sent = co_await outbox_->flushOutbox();
    co_return sent;
}

QCoro::Task<> ChatRepository::retryMessage(QString messageId) {
    if (!outbox_) co_return;
    const std::shared_ptr<ChatRepository> keep = weak_from_this().lock();
    // The message's retry is arranged first, so that the pass that follows can pick it up.
    co_await outbox_->retryOutboxNow(messageId);
    co_await flushOutbox();
}

// Best effort: receipts go straight to the transport and are not queued, so without an available
// one they are silently skipped.
QCoro::Task<> ChatRepository::sendReceipt(QString conversationId, ReceiptKind kind, QStringList messageIds) {
    const std::shared_ptr<PacketTransport> transport = transport_;
    if (!transport || !transport->isAvailable()) co_return;
    const std::shared_ptr<ChatRepository> keep = weak_from_this().lock();
    // One receipt names at most kReceiptIdBytes of ids: with its per-device copies a send frame
    // stays far below the 64 KiB a relay may take. Many unread messages make several receipts.
    for (const QStringList& chunk : receiptChunks(messageIds)) {
        OutboundEnvelope envelope;
        // Each chunk travels as a message of its own with a fresh id. Ids of 36 bytes count 39
        // each, so 157 fit into 6144 bytes and 400 ids make three receipts: 157, 157 and 86.
        envelope.clientMsgId = newUuidV4();
        envelope.conversationId = conversationId;
        envelope.packet = codec_.encodePacket(payloadToJson(ReceiptPayload{kind, chunk}));
        envelope.priority = QStringLiteral("receipt");
        try {
            co_await transport->send(std::move(envelope));
        } catch (const std::exception& e) {
            qCInfo(lcChats) << "receipt not sent:" << e.what();
            // The first failure ends the run: chunks already sent stand, later ones are not tried.
            co_return;
        }
    }
}

QCoro::Task<> ChatRepository::markChatRead(QString chatId) {
    const std::shared_ptr<ChatRepository> keep = weak_from_this().lock();
    auto db = database_;
    const QString own = ownUserId_;
    // Selected inside the transaction, so a message stored meanwhile is either marked and
    // acknowledged or left unread, never marked without its receipt.
    auto mark = [db, chatId, own](data::DbSession& s) {
        const data::Condition unread = unreadIncomingOf(*db, chatId, own);
        const data::ResultRows rows =
            s.query(QStringLiteral("SELECT ") + db->messages.id().qualified + QStringLiteral(" FROM ") +
                        db->messages.fromClause() + QStringLiteral(" WHERE ") + unread.sql,
                    unread.args);
        // A chat read already is not written again: no commit, and its watchers stay quiet.
        ChatsCompanion chat;
        chat.unread = qint64(0);
        updateRows(s, db->chats, chat, db->chats.id().equals(chatId) && db->chats.unread().notEquals(0));
        QStringList out;
        if (!rows.empty()) {
            out.reserve(qsizetype(rows.size()));
            for (const data::ResultRow& r : rows) out.append(data::fromSql<QString>(r.values().front()));
            // The rows just selected, by the same condition in the same transaction: one pass over
            // the chat's messages from its bound instead of a key lookup per id.
            MessagesCompanion read;
            read.status = MessageStatus::read;
            // Must follow the SELECT: once marked read, these rows would no longer match the
            // unread condition and their ids would be lost to the receipt.
            updateRows(s, db->messages, read, unread);
        }
        data::markNothingUnreadIn(s, chatId);
        return out;
    };
    const QStringList ids = co_await db->transaction(std::move(mark));
    // Sent only after the transaction has finished, so no receipt goes out for a marking that
    // failed.
    if (!ids.isEmpty()) co_await sendReceipt(chatId, ReceiptKind::read, ids);
}

// The chat counts as shown for as long as the caller keeps the returned handle; the list holds
// only weak references, so dropping the handle is the way to end it.
std::shared_ptr<const void> ChatRepository::showChat(QString chatId, std::function<bool()> lookedAt) {
    auto shown = std::make_shared<const ShownChat>(ShownChat{std::move(chatId), std::move(lookedAt)});
    std::erase_if(shown_, [](const std::weak_ptr<const ShownChat>& s) { return s.expired(); });
    shown_.push_back(shown);
    return shown;
}

// Answers, each once, the shown chats that `ops` bring a message from someone else into and that
// are being looked at right now.
std::vector<QString> ChatRepository::chatsLookedAt(const std::vector<IncomingOp>& ops) {
    std::vector<QString> out;
    std::erase_if(shown_, [](const std::weak_ptr<const ShownChat>& s) { return s.expired(); });
    for (const std::weak_ptr<const ShownChat>& weak : shown_) {
        const std::shared_ptr<const ShownChat> shown = weak.lock();
        // Skips a chat already answered. When a chat is shown twice and the first view is not
        // looked at, the second is still asked.
        if (!shown || std::find(out.begin(), out.end(), shown->chatId) != out.end()) continue;
        // Own messages, system messages and receipts do not count here.
        const bool written = std::any_of(ops.begin(), ops.end(), [&](const IncomingOp& op) {
            const auto* m = std::get_if<incoming::Message>(&op);
            return m && !m->fromMe && m->chatId == shown->chatId;
        });
        // The callback is asked last, only for chats written to; an empty one counts as not looked
        // at.
        if (written && shown->lookedAt && shown->lookedAt()) out.push_back(shown->chatId);
    }
    return out;
}

}  // namespace orvel::chats
