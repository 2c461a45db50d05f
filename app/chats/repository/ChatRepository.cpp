/*
 * Gives the chats their access to the message database, and owns the outbox and the two event
 * streams. The watch functions register a query together with the table it reads; one-off reads go
 * through the database's run and writes through its transaction. Those operations capture the
 * shared database instead of the repository, so they do not depend on this object while suspended.
 * close() and the destructor both stop the outbox and close the streams, and close() then also
 * waits for the database to close.
 */
#include "chats/repository/ChatRepository.h"

#include <QCoreApplication>

#include "chats/ChatsTexts.h"
#include "chats/payload/ChatIds.h"
#include "chats/payload/PacketReaders.h"
#include "chats/repository/ChatErrors.h"
#include "data/outbox/Outbox.h"
#include "data/store/StoreQueries.h"
#include "data/transport/PacketTransport.h"

// Lambdas are named before they are awaited (GCC 12: core/async/Spawn.cpp).

namespace orvel::chats {

using data::AppDatabase;
using data::ChatKind;
using data::ChatMessage;
using data::ChatRow;
using data::ChatsCompanion;
using data::chatsCompanionForInsert;
using data::ChatsTable;
using data::ChatSummary;
using data::ContactRow;
using data::ContactsCompanion;
using data::contactsCompanionForInsert;
using data::ContactsTable;
using data::insertRow;
using data::messageFromRow;
using data::Outbox;
using data::PacketTransport;
using data::requireSecureTransport;
using data::selectRows;
using data::summaryFromRow;
using data::upsertRow;

ChatRepository::ChatRepository(std::shared_ptr<AppDatabase> database, QString ownUserId,
                               std::shared_ptr<PacketTransport> transport, Clock& clock, TimerFactory& timers)
    : database_(std::move(database)),
      ownUserId_(std::move(ownUserId)),
      transport_(std::move(transport)),
      clock_(clock),
      incomingSignals_(std::make_shared<EventStream<IncomingSignal>>()),
      privacyEvents_(std::make_shared<EventStream<PrivacyEvent>>()) {
    // Without a transport there is no outbox, so code using outbox_ has to test it first.
    if (transport_) {
        // Checked before an outbox is built on this transport.
        requireSecureTransport(*transport_);
        // packetRefs is handed over as the callback through which the outbox learns a packet's
        // attachment id and options.
        outbox_ = Outbox::create(database_, transport_, clock_, timers, &packetRefs);
    }
}

// close() may have run before this, so stopping the outbox and closing the streams can happen
// twice.
ChatRepository::~ChatRepository() {
    if (outbox_) outbox_->stop();
    incomingSignals_->close();
    privacyEvents_->close();
}

// Delivers the event from the application object's event loop, so subscribers run after the caller
// has returned to it and not in the middle of its work. The queued call owns its copy of the
// event.
template <class T>
void ChatRepository::publishLater(const std::shared_ptr<EventStream<T>>& stream, T event) {
    // A weak pointer keeps a queued event from prolonging the stream's life; if the stream is gone
    // by then, the event is dropped.
    std::weak_ptr<EventStream<T>> weak = stream;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, event = std::move(event)] {
            if (auto s = weak.lock()) s->publish(event);
        },
        Qt::QueuedConnection);
}

// The template's body is in this source file, so each event type used from elsewhere needs an
// explicit instantiation here, or linking fails.
template void ChatRepository::publishLater(const std::shared_ptr<EventStream<IncomingSignal>>&, IncomingSignal);
template void ChatRepository::publishLater(const std::shared_ptr<EventStream<PrivacyEvent>>&, PrivacyEvent);

data::WatchHandle ChatRepository::watchChatList(OnData<std::vector<ChatSummary>> onList, OnError onError,
                                                std::function<void()> onDone) {
    // Copied so that the query, which outlives this call, holds its own table description and no
    // reference to the repository.
    const ChatsTable chats = database_->chats;
    std::function<std::vector<ChatSummary>(data::DbSession&)> query = [chats](data::DbSession& s) {
        // SQLite 3.15 has no NULLS LAST: the descriptor orders "last_at IS NULL" first.
        const auto rows = selectRows(s, chats, {std::nullopt, {chats.lastAt().descending(true)}, {}});
        std::vector<ChatSummary> out;
        out.reserve(rows.size());
        for (const ChatRow& r : rows) out.push_back(summaryFromRow(r));
        return out;
    };
    return database_->watch<std::vector<ChatSummary>>({chats.actualName()}, std::move(query), std::move(onList),
                                                      std::move(onError), std::move(onDone));
}

data::WatchHandle ChatRepository::watchChatMessages(const QString& chatId, OnData<std::vector<ChatMessage>> onMessages,
                                                    OnError onError, std::function<void()> onDone) {
    // The qualified name is required: unqualified, it would find this member function instead of
    // the free one.
    return orvel::data::watchChatMessages(*database_, chatId, std::move(onMessages), std::move(onError),
                                          std::move(onDone));
}

data::WatchHandle ChatRepository::watchMessageWindow(const QString& chatId, int size,
                                                     OnData<data::ChatMessageWindow> onWindow, OnError onError,
                                                     std::function<void()> onDone) {
    return orvel::data::watchChatMessageWindow(*database_, chatId, ownUserId_, size, std::move(onWindow),
                                               std::move(onError), std::move(onDone));
}

data::WatchHandle ChatRepository::watchContacts(OnData<std::vector<Contact>> onContacts, OnError onError,
                                                std::function<void()> onDone) {
    const ContactsTable contacts = database_->contacts;
    std::function<std::vector<Contact>(data::DbSession&)> query = [contacts](data::DbSession& s) {
        // Ordered by name in the query, so subscribers receive a sorted list.
        const auto rows = selectRows(s, contacts, {std::nullopt, {contacts.name().ascending()}, {}});
        std::vector<Contact> out;
        out.reserve(rows.size());
        for (const ContactRow& r : rows) out.push_back(contactFromRow(r));
        return out;
    };
    return database_->watch<std::vector<Contact>>({contacts.actualName()}, std::move(query), std::move(onContacts),
                                                  std::move(onError), std::move(onDone));
}

namespace {

// Works in the caller's session, which lets ensureDirectChat look up the contact inside its own
// transaction.
std::optional<Contact> contactIn(data::DbSession& s, const AppDatabase& db, const QString& userId) {
    const auto rows = selectRows(s, db.contacts, {db.contacts.id().equals(userId), {}, 1});
    if (rows.empty()) return std::nullopt;
    return contactFromRow(rows.front());
}

}  // namespace

// The id is taken by value because the coroutine can suspend; a reference could outlive the
// caller's string.
QCoro::Task<std::optional<Contact>> ChatRepository::findContact(QString userId) {
    // This copy keeps the database object alive across the suspension even if the repository is
    // destroyed meanwhile.
    auto db = database_;
    auto read = [db, userId](data::DbSession& s) { return contactIn(s, *db, userId); };
    std::optional<Contact> found = co_await db->run(std::move(read));
    co_return found;
}

QCoro::Task<> ChatRepository::upsertContact(Contact contact) {
    auto db = database_;
    auto write = [db, contact](data::DbSession& s) {
        ContactsCompanion values = contactsCompanionForInsert(contact.id, contact.name);
        // These are assigned even when empty, so for a known id the given contact's values replace
        // the stored ones; a caller changing one field should pass the others as they are.
        values.handle = contact.handle;
        values.note = contact.note;
        values.verified = contact.verified;
        values.online = contact.online;
        upsertRow(s, db->contacts, values);
    };
    co_await db->transaction(std::move(write));
}

// Returns the id of the personal chat with the contact, creating the row if needed. The lookup by
// peer comes first, then the contact check, then the lookup by direct id, and the insert last. All
// of it shares one transaction, so the checks and the insert act on the same state, and each throw
// happens before anything is written.
QCoro::Task<QString> ChatRepository::ensureDirectChat(QString contactId) {
    auto db = database_;
    // Computed outside the lambda so that the lambda need not capture the repository for its own
    // user id.
    const QString chatId = directChatId(ownUserId_, contactId);
    auto ensure = [db, contactId, chatId](data::DbSession& s) {
        const ChatsTable& chats = db->chats;
        // A limit of 2 is enough to tell one chat from several without reading them all.
        const auto existing =
            selectRows(s, chats, {chats.peerId().equals(contactId) && chats.kind().equals(ChatKind::personal), {}, 2});
        if (existing.size() > 1) throw ChatStateError(QStringLiteral("Больше одного личного чата с контактом"));
        // The stored id may differ from the direct id computed above, so callers must go on with
        // the returned one.
        if (existing.size() == 1) return existing.front().id;
        // Needed even if a row with the direct id exists: an unknown contact throws before that
        // row is looked for.
        const std::optional<Contact> contact = contactIn(s, *db, contactId);
        if (!contact) throw ChatStateError(QString::fromUtf16(chat_errors::contactNotFound));
        // A chat under the direct id without this peer (stored before the contact was known) is reused.
        if (s.count(chats, chats.id().equals(chatId)) > 0) return chatId;
        // The title is the contact's name as it is now.
        ChatsCompanion row = chatsCompanionForInsert(chatId, contact->name, ChatKind::personal);
        // The peer id is what lets the first lookup find this chat on the next call.
        row.peerId = std::optional<QString>(contactId);
        insertRow(s, chats, row);
        return chatId;
    };
    QString answer = co_await db->transaction(std::move(ensure));
    co_return answer;
}

QCoro::Task<std::optional<ChatMessage>> ChatRepository::messageById(QString messageId) {
    auto db = database_;
    // The return type is spelled out because the two returns have different types, which a lambda
    // cannot deduce.
    auto read = [db, messageId](data::DbSession& s) -> std::optional<ChatMessage> {
        const auto rows = selectRows(s, db->messages, {db->messages.id().equals(messageId), {}, 1});
        if (rows.empty()) return std::nullopt;
        return messageFromRow(rows.front());
    };
    std::optional<ChatMessage> found = co_await db->run(std::move(read));
    co_return found;
}

// Counts the chat's messages with a later send time than the given one. With times 10, 20, 20 and
// 30, either message at 20 gives 1: the comparison is strict, so one sent at the same time is not
// counted.
QCoro::Task<std::optional<qint64>> ChatRepository::messagesNewerThan(QString chatId, QString messageId) {
    auto db = database_;
    auto read = [db, chatId, messageId](data::DbSession& s) -> std::optional<qint64> {
        const auto& m = db->messages;
        const auto rows = selectRows(s, m, {m.id().equals(messageId) && m.chatId().equals(chatId), {}, 1});
        // None means the message is not in this chat, which differs from 0, where it is there and
        // nothing is newer.
        if (rows.empty()) return std::nullopt;
        const data::Condition newer = m.chatId().equals(chatId) && m.sentAt().greaterThan(rows.front().sentAt);
        // Counted by SQLite, so the newer rows are not loaded. The condition supplies both the SQL
        // text and its arguments, which must stay together for the values to match their
        // placeholders.
        return data::fromSql<qint64>(s.connection().queryValue(
            QStringLiteral("SELECT count(*) FROM ") + m.fromClause() + QStringLiteral(" WHERE ") + newer.sql,
            newer.args));
    };
    std::optional<qint64> count = co_await db->run(std::move(read));
    co_return count;
}

// A QCoro task starts running when called, so everything before the co_await is done by the time
// the caller gets the task back.
QCoro::Task<> ChatRepository::close() {
    closed_ = true;
    // The outbox uses the same database, so it is stopped before the database begins to close.
    if (outbox_) outbox_->stop();
    incomingSignals_->close();
    privacyEvents_->close();
    // Held here: the owner may let go of the repository while the database closes.
    std::shared_ptr<AppDatabase> database = database_;
    co_await database->close();
}

}  // namespace orvel::chats
