#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

#include "data/store/AppDatabase.h"

namespace orvel::data {

// The sample contacts, chats and messages of a build without a server.
struct DemoChatSeed {
    std::vector<ContactsCompanion> contacts;
    std::vector<ChatsCompanion> chats;
    std::vector<MessagesCompanion> messages;
};

// Seven contacts, six chats and ten messages, timed from `now` (local) and written as `ownUserId`, in
// English or Russian.
DemoChatSeed seedDemoChats(const QString& ownUserId, const QDateTime& now, bool english = false);

// Older messages added to the seed's chats, the seed's own texts again, until it holds `total`
// messages (measuring a long history).
void addDemoHistory(DemoChatSeed& seed, const QString& ownUserId, int total);
// The number of messages the demo starts with when ORVEL_DEMO_MESSAGES asks for more than the sample's.
int demoMessageCount();

// Inserts the seed in one transaction when the chats table has no row; answers whether it did.
QCoro::Task<bool> seedChatsIfEmpty(std::shared_ptr<AppDatabase> database, DemoChatSeed seed);
// The same with the seed made by `makeSeed` on the database's worker, and only when it is inserted: a
// store that has its chats costs no seed (with a long demo history, thousands of rows) at each open.
QCoro::Task<bool> seedChatsIfEmpty(std::shared_ptr<AppDatabase> database, std::function<DemoChatSeed()> makeSeed);

}  // namespace orvel::data
