#include "chats/repository/IncomingBatch.h"

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <map>

#include "chats/ChatsTexts.h"
#include "chats/payload/AttachmentPreview.h"
#include "chats/repository/IdChunks.h"
#include "core/text/AppStrings.h"
#include "data/store/MessageInserts.h"
#include "data/store/StoreQueries.h"

namespace orvel::chats {

using data::AppDatabase;
using data::Attachment;
using data::ChatKind;
using data::ChatsCompanion;
using data::chatsCompanionForInsert;
using data::DbDateTime;
using data::insertRow;
using data::MessageRow;
using data::MessagesCompanion;
using data::MessagesTable;
using data::MessageStatus;
using data::parseStoredAttachment;
using data::selectRows;
using data::updateRows;

PreviewContext previewContextFor(const QString& ownUserId) {
    return PreviewContext{ownUserId, uiText(chat_texts::you), &AppStrings::current()};
}

void refreshPreviewIn(data::DbSession& s, const AppDatabase& db, const QString& chatId, const PreviewContext& context) {
    const auto newest =
        selectRows(s, db.messages, {db.messages.chatId().equals(chatId), db.messages.sendingOrder(true), 1});
    ChatsCompanion chat;
    if (newest.empty()) {
        chat.lastText = QString();
        chat.lastAuthor = std::optional<QString>();
    } else {
        const MessageRow& m = newest.front();
        const std::optional<Attachment> attachment = parseStoredAttachment(m.attachment);
        chat.lastText = attachment ? attachmentPreview(*attachment, m.body, *context.strings) : m.body;
        chat.lastAuthor = m.authorId == context.ownUserId ? std::optional<QString>(context.you) : std::nullopt;
    }
    updateRows(s, db.chats, chat, db.chats.id().equals(chatId));
}

void deleteMessagesIn(data::DbSession& s, const AppDatabase& db, const QString& chatId,
                      const std::vector<QString>& ids) {
    forIdChunks(ids, [&](const std::vector<QString>& chunk) {
        s.remove(db.outbox, db.outbox.messageId().isIn(chunk) && db.outbox.chatId().equals(chatId));
        s.remove(db.messages, db.messages.id().isIn(chunk) && db.messages.chatId().equals(chatId));
    });
}

namespace {

// The chats a run of ops writes into: each read (or inserted) once, written once at the end.
class ChatTallies {
public:
    ChatTallies(data::DbSession& s, const AppDatabase& db) : s_(s), db_(db) {}

    struct Tally {
        qint64 unread = 0;  // as stored
        qint64 added = 0;
        QString lastText;
        std::optional<QString> lastAuthor;
        DbDateTime lastAt;
        std::optional<qint64> unreadFromMs;  // the earliest send of this run's unread messages
        bool pending = false;
    };
    struct Arrival {
        bool repeated = false;
        std::optional<qint64> unread;  // the chat's stored count; none when there is no such chat yet
    };
    // The tally of a chat this run read before; none for any other. A run's messages mostly go
    // into the chat of the one before.
    Tally* known(const QString& chatId) {
        if (last_ && lastId_ == chatId) return last_;
        const auto it = tallies_.find(chatId);
        if (it == tallies_.end()) return nullptr;
        lastId_ = chatId;
        return last_ = &it->second;
    }
    // Whether the message is stored already, and its chat's unread count: one read.
    Arrival arrival(const QString& messageId, const QString& chatId) {
        static const QString sql =
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2 = ?), (SELECT %3 FROM %4 WHERE %5 = ?)")
                .arg(db_.messages.fromClause(), db_.messages.id().qualified, db_.chats.unread().qualified,
                     db_.chats.fromClause(), db_.chats.id().qualified);
        const data::ResultRows rows = s_.query(sql, {messageId, chatId});
        const std::vector<data::SqlValue>& values = rows.front().values();
        Arrival out;
        out.repeated = data::fromSql<bool>(values[0]);
        out.unread = data::fromSql<std::optional<qint64>>(values[1]);
        return out;
    }
    // The tally of a chat first written by this run, which counted `unread` before it.
    Tally& begin(const QString& chatId, qint64 unread) {
        Tally& t = tallies_[chatId];
        t.unread = unread;
        lastId_ = chatId;
        return *(last_ = &t);
    }
    // After the message held: the chat shows it last, one more unread when `counts`.
    static void stored(Tally& t, const QString& lastText, std::optional<QString> lastAuthor, const DbDateTime& at,
                       bool counts) {
        t.lastText = lastText;
        t.lastAuthor = std::move(lastAuthor);
        t.lastAt = at;
        t.added += counts ? 1 : 0;
        if (counts) t.unreadFromMs = std::min(t.unreadFromMs.value_or(at.millisSinceEpoch()), at.millisSinceEpoch());
        t.pending = true;
    }
    void writeAll() {
        for (auto& [chatId, t] : tallies_) {
            if (!t.pending) continue;
            ChatsCompanion update;
            update.lastText = t.lastText;
            update.lastAuthor = t.lastAuthor;
            update.lastAt = std::optional<DbDateTime>(t.lastAt);
            if (t.added > 0) update.unread = t.unread + t.added;
            updateRows(s_, db_.chats, update, db_.chats.id().equals(chatId));
            if (t.unreadFromMs) data::lowerUnreadBoundIn(s_, chatId, *t.unreadFromMs);
            t.unreadFromMs.reset();
            t.unread += t.added;
            t.added = 0;
            t.pending = false;
        }
    }

private:
    data::DbSession& s_;
    const AppDatabase& db_;
    std::map<QString, Tally> tallies_;
    QString lastId_;
    Tally* last_ = nullptr;
};

// Stores a new message row and answers its chat's tally, or none for a repeated delivery, which
// stores nothing. All of it takes effect or none: a message into a known chat is one statement,
// which SQLite undoes alone when it fails, and only a message that makes its chat takes a
// savepoint (each one costs a journal of the pages it touches).
template <class MissingChat>
ChatTallies::Tally* storeMessage(data::DbSession& s, const AppDatabase& db, ChatTallies& chats,
                                 data::MessageInserts& inserts, const data::MessageInserts::Row& row,
                                 const MissingChat& missingChat) {
    // Into a chat this run wrote to before, the insert itself tells a repeated delivery.
    if (ChatTallies::Tally* known = chats.known(row.chatId)) return inserts.insertIfAbsent(row) ? known : nullptr;
    const ChatTallies::Arrival arrival = chats.arrival(row.id, row.chatId);
    if (arrival.repeated) return nullptr;
    if (arrival.unread) {
        if (!inserts.insertIfAbsent(row)) return nullptr;
        return &chats.begin(row.chatId, *arrival.unread);
    }
    s.savepoint([&] {
        insertRow(s, db.chats, missingChat());
        inserts.insertIfAbsent(row);
    });
    return &chats.begin(row.chatId, 0);
}

// One op, all of it or none; answers whether it stored a new message.
bool applyOne(data::DbSession& s, const AppDatabase& db, ChatTallies& chats, data::MessageInserts& inserts,
              const IncomingOp& op, const PreviewContext& context, const std::vector<QString>& readOnArrival) {
    if (const auto* m = std::get_if<incoming::Message>(&op)) {
        const bool seen =
            !m->fromMe && std::find(readOnArrival.begin(), readOnArrival.end(), m->chatId) != readOnArrival.end();
        const MessageStatus status =
            m->fromMe ? MessageStatus::sent : (seen ? MessageStatus::read : MessageStatus::delivered);
        const data::MessageInserts::Row row{m->id, m->chatId, m->author, m->body, m->at, status, m->attachmentText};
        // The contact is looked up only for a chat this message makes.
        const auto missing = [&] {
            const auto contact = selectRows(s, db.contacts, {db.contacts.id().equals(m->peer), {}, 1});
            ChatsCompanion chat = chatsCompanionForInsert(
                m->chatId, contact.empty() ? m->newChatTitle : contact.front().name, ChatKind::personal);
            chat.peerId = std::optional<QString>(m->peer);
            return chat;
        };
        ChatTallies::Tally* chat = storeMessage(s, db, chats, inserts, row, missing);
        if (!chat) return false;
        ChatTallies::stored(*chat, m->preview, m->fromMe ? std::optional<QString>(context.you) : std::nullopt, m->at,
                            !m->fromMe && !seen);
        return true;
    }
    if (const auto* m = std::get_if<incoming::SystemMessage>(&op)) {
        static const QString systemAuthor = QStringLiteral("system");
        const std::optional<QString> noAttachment;
        const data::MessageInserts::Row row{
            m->id, m->chatId, systemAuthor, m->text, m->at, MessageStatus::delivered, noAttachment};
        const auto missing = [&] { return chatsCompanionForInsert(m->chatId, m->title, ChatKind::assistant); };
        ChatTallies::Tally* chat = storeMessage(s, db, chats, inserts, row, missing);
        if (!chat) return false;
        ChatTallies::stored(*chat, m->text, std::nullopt, m->at, true);
        return true;
    }
    if (const auto* r = std::get_if<incoming::Receipt>(&op)) {
        const MessagesTable& m = db.messages;
        MessagesCompanion values;
        values.status = r->target;
        s.savepoint([&] {
            // Only forward, never out of failed (above every receipt status), and only in this chat.
            forIdChunks(r->messageIds, [&](const std::vector<QString>& chunk) {
                updateRows(s, m, values,
                           m.id().isIn(chunk) && m.authorId().equals(context.ownUserId) &&
                               m.status().lessThan(r->target) && m.chatId().equals(r->chatId));
            });
        });
        return false;
    }
    if (const auto* p = std::get_if<incoming::Privacy>(&op)) {
        if (p->event.op != u"delete" || p->event.clientMessageIds.isEmpty()) return false;
        // The chats' pending last texts first: the deletion reads the newest remaining message.
        chats.writeAll();
        const std::vector<QString> ids(p->event.clientMessageIds.begin(), p->event.clientMessageIds.end());
        s.savepoint([&] {
            deleteMessagesIn(s, db, p->event.conversationId, ids);
            refreshPreviewIn(s, db, p->event.conversationId, context);
        });
        return false;
    }
    return false;  // drops and signals write nothing
}

}  // namespace

AppliedOps applyIncomingOps(data::DbSession& s, const AppDatabase& db, const std::vector<IncomingOp>& ops,
                            const PreviewContext& context, qint64 budgetMs, const std::vector<QString>& readOnArrival) {
    AppliedOps out;
    ChatTallies chats(s, db);
    data::MessageInserts inserts(s, db);
    QElapsedTimer clock;
    clock.start();
    for (const IncomingOp& op : ops) {
        try {
            out.stored.push_back(applyOne(s, db, chats, inserts, op, context, readOnArrival));
        } catch (...) {
            out.failure = std::current_exception();
            break;
        }
        ++out.consumed;
        if (clock.elapsed() >= budgetMs) break;
    }
    chats.writeAll();
    return out;
}

}  // namespace orvel::chats
