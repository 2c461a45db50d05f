/*
 * Keeps the set of blocked user ids in step with the messages service. build() starts with an
 * empty set and loads the list in the background, while block() and unblock() send a request first
 * and touch the set only after it succeeds. Each build() raises generation_, and the coroutines
 * compare it after waiting, so an answer to an earlier build cannot alter the newer set.
 */
#include "chats/blocking/BlockedUsers.h"

#include <QUrl>
#include <stdexcept>

#include "chats/ChatsLog.h"
#include "core/async/Spawn.h"
#include "data/net/ApiClient.h"
#include "data/net/NetProviders.h"

namespace orvel::chats {
namespace {

QString blockPath(const QString& userId) {
    if (!isBlockableUserId(userId)) throw std::invalid_argument("user id cannot be blocked");
    // Encoding keeps reserved characters inside one path segment: "a:b" would become "a%3Ab".
    return QStringLiteral("/msg/v1/blocks/") + QString::fromLatin1(QUrl::toPercentEncoding(userId));
}

}  // namespace

QSet<QString> BlockedUsers::build(Ref& ref) {
    // Watching, not just reading, makes build() run again when the client is replaced.
    client_ = ref.watch(data::messagesApiClientProvider);
    // Raised before the load starts, since loadBlockedUsers() copies the number on entry.
    ++generation_;
    if (client_) spawn(loadBlockedUsers(client_), QStringLiteral("blocked-users"));
    return {};
}

QCoro::Task<> BlockedUsers::loadBlockedUsers(std::shared_ptr<data::ApiClient> client) {
    // Keeps this notifier alive across the wait, so its members can still be read afterwards.
    auto self = shared_from_this();
    const quint64 generation = generation_;
    const QString path = QStringLiteral("/msg/v1/blocks");
    data::Json answer;
    try {
        answer = co_await client->apiGet(path);
    } catch (const data::ApiException& e) {
        qCInfo(lcChats) << "blocked users not loaded:" << e.code();
        co_return;
    }
    // A list for an older client, or for a disposed holder, is dropped.
    if (!mounted() || generation != generation_) co_return;
    const auto items = answer.find("items");
    if (items == answer.end() || !items->is_array()) co_return;
    // Starts from the current set, so an id blocked while the list was loading is kept.
    QSet<QString> next = state();
    for (const data::Json& item : *items)
        if (item.is_string()) next.insert(QString::fromStdString(item.get<std::string>()));
    setState(std::move(next));
}

QCoro::Task<> BlockedUsers::block(QString userId) { return change(std::move(userId), "PUT", true); }

QCoro::Task<> BlockedUsers::unblock(QString userId) { return change(std::move(userId), "DELETE", false); }

QCoro::Task<> BlockedUsers::change(QString userId, QByteArray method, bool add) {
    auto self = shared_from_this();
    const QString path = blockPath(userId);
    const quint64 generation = generation_;
    // A failed request throws from here, which leaves the set unchanged and passes the error to
    // the caller.
    if (std::shared_ptr<data::ApiClient> client = client_) co_await client->apiSend(method, path);
    // A change made through a client that has since been replaced belongs to the old set.
    if (!mounted() || generation != generation_) co_return;
    QSet<QString> next = state();
    if (add)
        next.insert(userId);
    else
        next.remove(userId);
    setState(std::move(next));
}

const NotifierProvider<BlockedUsers> blockedUsersProvider(QStringLiteral("blockedUsersProvider"));

}  // namespace orvel::chats
