#pragma once

// One signed-in installation against the test backend, for the message roads end to end.

#include <stdexcept>

#include "RelayInstallation.h"
#include "support/AwaitTask.h"

namespace orvel::test {

// An installation that connects on connect().
struct Client : RelayInstallation {
    Client(TestBackend& backend, FakeTime& time, QString user, QString device)
        : RelayInstallation(backend, time, std::move(user), std::move(device), RelayConnect::later) {}
    Client(const RelayEndpoint& endpoint, FakeTime& time, QString user, QString device, QString folder = {})
        : RelayInstallation(endpoint, time, std::move(user), std::move(device), std::move(folder)) {}
};

// Connects both clients and gives `from` the direct chat with `to`, known as a contact named `name`;
// answers the chat id.
inline QString connectWithChat(Client& from, Client& to, const QString& name) {
    from.connect();
    to.connect();
    if (!spinUntil([&] { return from.tvk->connected() && to.tvk->connected(); }))
        throw std::runtime_error("the clients did not connect");
    awaitTask(from.repo->upsertContact(chats::Contact{to.userId, name, std::nullopt, std::nullopt, false, false}));
    return awaitTask(from.repo->ensureDirectChat(to.userId));
}

}  // namespace orvel::test
