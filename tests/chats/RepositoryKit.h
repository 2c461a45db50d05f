/*
 * Lets a test fill a repository's database by hand, feed it incoming envelopes and look at the
 * resulting rows, with a fake transport in place of a connection. Chats, messages and outbox rows
 * are inserted straight into the tables, past the repository, while contacts go through it. Each
 * of these helpers waits for its write, so a read on the next line sees it. The free functions
 * build the envelopes a repository receives and decode the packets it sends.
 */
#pragma once

#include <QList>
#include <coroutine>
#include <memory>
#include <vector>

#include "chats/payload/MessagePayload.h"
#include "chats/repository/ChatRepository.h"
#include "data/packet/PacketCodec.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"
#include "support/FakeTransport.h"
#include "support/StoreTesting.h"

namespace orvel::test {

inline const QString kMe = QStringLiteral("me");

// A repository of the user "me" over a real encrypted file, on fake time.
struct RepositoryKit {
    TempStore store;
    FakeTime time;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    // Built from store, transport and time, so it has to stay declared after them; at destruction
    // the kit drops its reference to the repository first.
    std::shared_ptr<chats::ChatRepository> repo =
        std::make_shared<chats::ChatRepository>(store.db, kMe, transport, time, time);

    data::AppDatabase& db() { return *store.db; }

    // The unread count is stored as given and not derived from messages, so a chat can have unread
    // 3 and no message rows.
    void addChat(const QString& id, const QString& title, std::optional<QString> peer = std::nullopt, qint64 unread = 0,
                 data::ChatKind kind = data::ChatKind::personal) {
        data::ChatsCompanion row = data::chatsCompanionForInsert(id, title, kind);
        row.peerId = peer;
        row.unread = unread;
        row.hint = std::optional<QString>(QStringLiteral("подсказка"));
        data::AppDatabase& d = db();
        // Waiting for the task keeps the captured database reference valid for as long as the
        // insert needs it.
        awaitTask(d.run([&d, row](data::DbSession& s) { data::insertRow(s, d.chats, row); }));
    }
    void addContact(const QString& id, const QString& name) {
        awaitTask(repo->upsertContact(chats::Contact{id, name, std::nullopt, std::nullopt, false, false}));
    }
    // Writes to the messages table alone and leaves the chat's unread count to the test. Without a
    // body the text comes from the id: m1 gets "текст m1". An empty body that is passed in is
    // kept.
    void addMessage(const QString& id, const QString& chatId, const QString& author, data::MessageStatus status,
                    qint64 atMs = 1'700'000'000'000, std::optional<QString> body = std::nullopt) {
        data::AppDatabase& d = db();
        const auto row =
            data::messagesCompanionForInsert(id, chatId, author, body.value_or(QStringLiteral("текст ") + id),
                                             data::DbDateTime::fromMillis(atMs, false), status);
        awaitTask(d.run([&d, row](data::DbSession& s) { data::insertRow(s, d.messages, row); }));
    }
    // `count` messages "<prefix>000"… one second apart from `firstMs`, in one transaction.
    void addMessages(const QString& prefix, const QString& chatId, const QString& author, int count,
                     qint64 firstMs = 1'700'000'000'000, data::MessageStatus status = data::MessageStatus::read) {
        std::vector<data::MessagesCompanion> rows;
        for (int i = 0; i < count; ++i) {
            // The number is padded to three digits: prefix m and i = 7 give m007, dated 7000 ms
            // after firstMs. Sorting by id matches sorting by time only up to m999, because m1000
            // sorts before m101.
            const QString id = prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            rows.push_back(data::messagesCompanionForInsert(id, chatId, author, QStringLiteral("текст ") + id,
                                                            data::DbDateTime::fromMillis(firstMs + i * 1000, false),
                                                            status));
        }
        data::AppDatabase& d = db();
        // The rows become visible together or not at all, so nothing can observe a half-filled
        // chat.
        awaitTask(d.transaction([&d, rows](data::DbSession& s) {
            for (const auto& row : rows) data::insertRow(s, d.messages, row);
        }));
    }
    void addOutboxRow(const QString& messageId, const QString& chatId) {
        data::AppDatabase& d = db();
        // Both time columns take the fake clock's present, unlike messages, whose default dates
        // are fixed. No message row is added, so a test that needs one calls addMessage with the
        // same id.
        const data::DbDateTime at = data::DbDateTime::fromQDateTime(time.now());
        const auto row = data::outboxCompanionForInsert(messageId, chatId, "ORV2{}", at, at);
        awaitTask(d.run([&d, row](data::DbSession& s) { data::insertRow(s, d.outbox, row); }));
    }

    std::optional<data::ChatRow> chat(const QString& id) { return chatRow(db(), id); }
    std::vector<data::ChatRow> chats() { return chatRows(db()); }
    std::vector<data::MessageRow> messages(const QString& chatId = {}) { return messageRows(db(), chatId); }
    std::optional<data::MessageRow> message(const QString& id) { return messageRow(db(), id); }
    std::vector<data::OutboxRow> outbox() { return outboxRows(db()); }
};

// An envelope as the realtime client hands it over.
inline data::DeliveredEnvelope envelopeOf(const chats::MessagePayload& payload, const QString& id,
                                          const QString& conversation, const QString& sender,
                                          qint64 serverMs = 1'700'000'100'000) {
    // The payload is encoded as a packet, so the repository has to decode it as it would a
    // delivered one. The device id follows the sender: u1 sends from dev-u1. The default server
    // time is 100 seconds after addMessage's default, so a delivered message is later than a
    // seeded one.
    data::DeliveredEnvelope e;
    e.senderDeviceId = QStringLiteral("dev-") + sender;
    e.clientMsgId = id;
    e.conversationId = conversation;
    e.senderUserId = sender;
    e.bytes = data::PacketCodec().encodePacket(chats::payloadToJson(payload));
    e.serverTime = QDateTime::fromMSecsSinceEpoch(serverMs);
    return e;
}

inline data::DeliveredEnvelope systemEnvelope(const QByteArray& json, const QString& id, const QString& conversation,
                                              const QString& device = QStringLiteral("system")) {
    // The JSON goes in as it is, without packet encoding. The sender stays "system" while the
    // device can be varied, and the time is 100 seconds after envelopeOf's default.
    data::DeliveredEnvelope e;
    e.senderDeviceId = device;
    e.isSystem = true;
    e.clientMsgId = id;
    e.conversationId = conversation;
    e.senderUserId = QStringLiteral("system");
    e.bytes = json;
    e.serverTime = QDateTime::fromMSecsSinceEpoch(1'700'000'200'000);
    return e;
}

// The payload of a packet the transport was given.
inline std::optional<chats::MessagePayload> payloadOf(const data::OutboundEnvelope& envelope) {
    // Undoes the steps of envelopeOf in reverse, packet first and then payload; an empty result
    // from parsePayload is passed on to the caller.
    return chats::parsePayload(data::PacketCodec().decodePacket(envelope.packet));
}

}  // namespace orvel::test
