#pragma once

// One signed-in installation against the test backend with readers of its store, for the message
// roads end to end.

#include <stdexcept>

#include "RelayInstallation.h"
#include "support/AwaitTask.h"

namespace orvel::test {

// An installation that connects on connect(), with readers of its store.
struct Client : RelayInstallation {
    Client(TestBackend& backend, FakeTime& time, QString user, QString device)
        : RelayInstallation(backend, time, std::move(user), std::move(device), RelayConnect::later) {}
    Client(const RelayEndpoint& endpoint, FakeTime& time, QString user, QString device, QString folder = {})
        : RelayInstallation(endpoint, time, std::move(user), std::move(device), std::move(folder)) {}

    std::vector<MessageRow> messages() {
        AppDatabase& d = repo->database();
        return awaitTask(d.run([&d](db::DbSession& s) {
            return selectRows(s, d.messages, {std::nullopt, {d.messages.sentAt().ascending()}, {}});
        }));
    }
    std::optional<MessageRow> message(const QString& id) {
        for (const MessageRow& m : messages())
            if (m.id == id) return m;
        return std::nullopt;
    }
    std::vector<OutboxRow> outbox() {
        AppDatabase& d = repo->database();
        return awaitTask(d.run([&d](db::DbSession& s) { return selectRows(s, d.outbox); }));
    }
    std::optional<ChatRow> chat(const QString& id) {
        AppDatabase& d = repo->database();
        const auto rows = awaitTask(d.run([&d, id](db::DbSession& s) {
            return selectRows(s, d.chats, {d.chats.id().equals(id), {}, 1});
        }));
        if (rows.empty()) return std::nullopt;
        return rows.front();
    }
};

// Connects both clients and gives `from` the direct chat with `to`, known as a contact named `name`;
// answers the chat id.
inline QString connectWithChat(Client& from, Client& to, const QString& name) {
    from.connect();
    to.connect();
    if (!spinUntil([&] { return from.tvk->connected() && to.tvk->connected(); }))
        throw std::runtime_error("the clients did not connect");
    awaitTask(from.repo->upsertContact(Contact{to.userId, name, std::nullopt, std::nullopt, false, false}));
    return awaitTask(from.repo->ensureDirectChat(to.userId));
}

}  // namespace orvel::test
