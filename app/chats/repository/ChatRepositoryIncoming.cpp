// Delivered envelopes: stored messages, receipts, signals, system messages and privacy events.
// Lambdas are named before they are awaited: GCC 12 destroys a closure temporary of a co_await
// expression twice.

#include "chats/ChatsLog.h"
#include "chats/ChatsTexts.h"
#include "chats/payload/AttachmentPreview.h"
#include "chats/payload/ChatIds.h"
#include "chats/repository/ChatErrors.h"
#include "chats/repository/ChatRepository.h"
#include "chats/repository/IdChunks.h"
#include "core/text/AppStrings.h"

namespace orvel {
namespace {

bool hasMessage(db::DbSession& s, const AppDatabase& db, const QString& id) {
    return s.count(db.messages, db.messages.id().equals(id)) > 0;
}

std::optional<ChatRow> chatRow(db::DbSession& s, const AppDatabase& db, const QString& id) {
    const auto rows = selectRows(s, db.chats, {db.chats.id().equals(id), {}, 1});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

// The chat's last text and author from its newest message, inside the caller's transaction.
void refreshPreviewIn(db::DbSession& s, const AppDatabase& db, const QString& chatId, const QString& ownUserId,
                      const QString& you, const AppStrings& strings) {
    const auto newest =
        selectRows(s, db.messages, {db.messages.chatId().equals(chatId), {db.messages.sentAt().descending()}, 1});
    ChatsCompanion chat;
    if (newest.empty()) {
        chat.lastText = QString();
        chat.lastAuthor = std::optional<QString>();
    } else {
        const MessageRow& m = newest.front();
        const std::optional<Attachment> attachment = parseStoredAttachment(m.attachment);
        chat.lastText = attachment ? attachmentPreview(*attachment, m.body, strings) : m.body;
        chat.lastAuthor = m.authorId == ownUserId ? std::optional<QString>(you) : std::nullopt;
    }
    updateRows(s, db.chats, chat, db.chats.id().equals(chatId));
}

// Deletes the chat's messages with these ids and their queued rows (of this chat only).
void deleteMessagesIn(db::DbSession& s, const AppDatabase& db, const QString& chatId, const std::vector<QString>& ids) {
    forIdChunks(ids, [&](const std::vector<QString>& chunk) {
        s.remove(db.outbox, db.outbox.messageId().isIn(chunk) && db.outbox.chatId().equals(chatId));
        s.remove(db.messages, db.messages.id().isIn(chunk) && db.messages.chatId().equals(chatId));
    });
}

std::vector<QString> toVector(const QStringList& list) { return {list.begin(), list.end()}; }

}  // namespace

QDateTime ChatRepository::receivedAt(const DeliveredEnvelope& envelope) const {
    // A delivery without a server time is dated by its arrival, not by the epoch.
    if (!envelope.serverTime.isValid() || envelope.serverTime.toMSecsSinceEpoch() == 0) return clock_.now();
    return envelope.serverTime;
}

bool ChatRepository::mayDeliver(const DeliveredEnvelope& envelope, bool fromMe) const {
    const QString& conversation = envelope.conversationId;
    if (envelope.senderUserId.isEmpty() || isSystemConversation(conversation)) return false;
    const std::optional<QString> peer = peerOfDirectChat(conversation, ownUserId_);
    if (fromMe) return peer.has_value();
    if (conversation.startsWith(u"dm:")) return peer == envelope.senderUserId;
    return true;
}

QCoro::Task<> ChatRepository::applyIncomingMessage(DeliveredEnvelope envelope) {
    const std::shared_ptr<ChatRepository> keep = weak_from_this().lock();
    if (std::optional<PrivacyEvent> event = parsePrivacyEvent(envelope)) {
        co_await applyPrivacyEvent(std::move(*event));
        co_return;
    }
    if (envelope.isSystem) {
        co_await applySystemEnvelope(std::move(envelope));
        co_return;
    }
    std::optional<MessagePayload> payload;
    try {
        payload = parsePayload(codec_.decodePacket(envelope.bytes));
    } catch (const FormatError&) {
    } catch (const PayloadError&) {
    }
    if (!payload) {
        qCInfo(lcChats) << "delivery dropped: unreadable payload";
        co_return;
    }
    const bool fromMe = envelope.senderUserId == ownUserId_;
    const bool isMessage = std::holds_alternative<TextPayload>(*payload) || std::holds_alternative<FilePayload>(*payload);
    // Own receipts and signals from the user's other devices are not for this one.
    if (fromMe && !isMessage) co_return;
    if (!mayDeliver(envelope, fromMe)) {
        qCWarning(lcChats) << "delivery refused: sender may not write into this conversation";
        co_return;
    }

    if (isMessage) {
        QString body;
        std::optional<Attachment> attachment;
        if (const auto* text = std::get_if<TextPayload>(&*payload)) {
            body = text->body;
        } else {
            const auto& file = std::get<FilePayload>(*payload);
            body = file.caption;
            attachment = file.attachment;
        }
        const QString preview = attachment ? attachmentPreview(*attachment, body) : body;
        const QString peer = fromMe ? *peerOfDirectChat(envelope.conversationId, ownUserId_) : envelope.senderUserId;
        co_await storeIncomingMessage(envelope, fromMe, peer, std::move(body), std::move(attachment), preview);
        co_return;
    }
    if (const auto* receipt = std::get_if<ReceiptPayload>(&*payload)) {
        co_await applyReceipt(envelope, *receipt);
        co_return;
    }
    const auto& signal = std::get<SignalPayload>(*payload);
    publishLater(incomingSignals_, IncomingSignal{envelope.conversationId, signal.signal, envelope.senderUserId});
}

QCoro::Task<> ChatRepository::storeIncomingMessage(const DeliveredEnvelope& envelope, bool fromMe, const QString& peer,
                                                   QString body, std::optional<Attachment> attachment,
                                                   QString preview) {
    auto db = database_;
    const QString id = envelope.clientMsgId;
    const QString chatId = envelope.conversationId;
    const QString author = envelope.senderUserId;
    const DbDateTime at = DbDateTime::fromQDateTime(receivedAt(envelope));
    const QString newContact = uiText(chat_texts::newContact);
    const std::optional<QString> lastAuthor = fromMe ? std::optional<QString>(uiText(chat_texts::you)) : std::nullopt;
    const std::optional<QString> attachmentText =
        attachment ? std::optional<QString>(attachmentJsonText(*attachment)) : std::nullopt;
    auto store = [=](db::DbSession& s) {
        // A repeated delivery stores nothing and sends no receipt.
        if (hasMessage(s, *db, id)) return false;
        std::optional<ChatRow> chat = chatRow(s, *db, chatId);
        if (!chat) {
            const auto contact = selectRows(s, db->contacts, {db->contacts.id().equals(peer), {}, 1});
            ChatsCompanion row = chatsCompanionForInsert(chatId, contact.empty() ? newContact : contact.front().name,
                                                         ChatKind::personal);
            row.peerId = std::optional<QString>(peer);
            insertRow(s, db->chats, row);
            chat = chatRow(s, *db, chatId);
        }
        MessagesCompanion message = messagesCompanionForInsert(id, chatId, author, body, at,
                                                               fromMe ? MessageStatus::sent : MessageStatus::delivered);
        message.attachment = attachmentText;
        insertRow(s, db->messages, message);
        ChatsCompanion update;
        update.lastText = preview;
        update.lastAuthor = lastAuthor;
        update.lastAt = std::optional<DbDateTime>(at);
        if (!fromMe) update.unread = chat->unread + 1;
        updateRows(s, db->chats, update, db->chats.id().equals(chatId));
        return true;
    };
    const bool stored = co_await db->transaction(std::move(store));
    if (stored && !fromMe) {
        const QStringList ids{id};
        co_await sendReceipt(chatId, ReceiptKind::delivered, ids);
    }
}

QCoro::Task<> ChatRepository::applyReceipt(const DeliveredEnvelope& envelope, const ReceiptPayload& receipt) {
    auto db = database_;
    const MessageStatus target = receipt.kind == ReceiptKind::read ? MessageStatus::read : MessageStatus::delivered;
    const std::vector<QString> ids = toVector(receipt.messageIds);
    const QString own = ownUserId_;
    const QString chatId = envelope.conversationId;
    auto raise = [db, ids, own, chatId, target](db::DbSession& s) {
        const MessagesTable& m = db->messages;
        MessagesCompanion values;
        values.status = target;
        // Only forward, never out of failed (above every receipt status), and only in this chat.
        forIdChunks(ids, [&](const std::vector<QString>& chunk) {
            updateRows(s, m, values,
                       m.id().isIn(chunk) && m.authorId().equals(own) && m.status().lessThan(target) &&
                           m.chatId().equals(chatId));
        });
    };
    co_await db->transaction(std::move(raise));
}

QCoro::Task<> ChatRepository::applySystemEnvelope(DeliveredEnvelope envelope) {
    const std::optional<std::pair<QString, QString>> system = systemChatOf(envelope);
    if (!system) co_return;
    // System text goes only into system chats.
    if (!isSystemConversation(envelope.conversationId)) {
        qCWarning(lcChats) << "system delivery refused outside a system chat";
        co_return;
    }
    const std::shared_ptr<ChatRepository> keep = weak_from_this().lock();
    auto db = database_;
    const QString id = envelope.clientMsgId;
    const QString chatId = envelope.conversationId;
    const DbDateTime at = DbDateTime::fromQDateTime(receivedAt(envelope));
    const QString text = system->first;
    const QString title = system->second;
    auto store = [db, id, chatId, at, text, title](db::DbSession& s) {
        if (hasMessage(s, *db, id)) return;
        std::optional<ChatRow> chat = chatRow(s, *db, chatId);
        if (!chat) {
            insertRow(s, db->chats, chatsCompanionForInsert(chatId, title, ChatKind::assistant));
            chat = chatRow(s, *db, chatId);
        }
        insertRow(s, db->messages,
                  messagesCompanionForInsert(id, chatId, QStringLiteral("system"), text, at, MessageStatus::delivered));
        ChatsCompanion update;
        update.lastText = text;
        update.lastAuthor = std::optional<QString>();
        update.lastAt = std::optional<DbDateTime>(at);
        update.unread = chat->unread + 1;
        updateRows(s, db->chats, update, db->chats.id().equals(chatId));
    };
    co_await db->transaction(std::move(store));
}

QCoro::Task<> ChatRepository::applyPrivacyEvent(PrivacyEvent event) {
    const std::shared_ptr<ChatRepository> keep = weak_from_this().lock();
    if (event.op == u"delete" && !event.clientMessageIds.isEmpty())
        co_await deleteMessagesByClientIds(event.conversationId, event.clientMessageIds);
    publishLater(privacyEvents_, std::move(event));
}

QCoro::Task<> ChatRepository::deleteMessagesByClientIds(QString chatId, QStringList messageIds) {
    auto db = database_;
    const std::vector<QString> ids = toVector(messageIds);
    const QString own = ownUserId_;
    const QString you = uiText(chat_texts::you);
    const AppStrings* strings = &AppStrings::current();
    auto remove = [db, chatId, ids, own, you, strings](db::DbSession& s) {
        deleteMessagesIn(s, *db, chatId, ids);
        refreshPreviewIn(s, *db, chatId, own, you, *strings);
    };
    co_await db->transaction(std::move(remove));
}

QCoro::Task<> ChatRepository::refreshChatPreview(QString chatId) {
    auto db = database_;
    const QString own = ownUserId_;
    const QString you = uiText(chat_texts::you);
    const AppStrings* strings = &AppStrings::current();
    auto refresh = [db, chatId, own, you, strings](db::DbSession& s) { refreshPreviewIn(s, *db, chatId, own, you, *strings); };
    co_await db->transaction(std::move(refresh));
}

QCoro::Task<qint64> ChatRepository::purgeChatMessages(QString chatId, QDateTime cutoff) {
    auto db = database_;
    const QString own = ownUserId_;
    const QString you = uiText(chat_texts::you);
    const AppStrings* strings = &AppStrings::current();
    const DbDateTime before = DbDateTime::fromQDateTime(cutoff);
    auto purge = [db, chatId, before, own, you, strings](db::DbSession& s) -> qint64 {
        const MessagesTable& m = db->messages;
        const auto rows = selectRows(s, m, {m.chatId().equals(chatId) && m.sentAt().lessThan(before), {}, {}});
        if (rows.empty()) return 0;
        std::vector<QString> ids;
        ids.reserve(rows.size());
        for (const MessageRow& r : rows) ids.push_back(r.id);
        deleteMessagesIn(s, *db, chatId, ids);
        refreshPreviewIn(s, *db, chatId, own, you, *strings);
        return qint64(rows.size());
    };
    const qint64 purged = co_await db->transaction(std::move(purge));
    co_return purged;
}

}  // namespace orvel
