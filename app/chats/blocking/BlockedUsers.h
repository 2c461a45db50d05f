#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <memory>

#include "core/providers/Providers.h"
#include "data/net/SafeId.h"

namespace orvel::data {
class ApiClient;
}

namespace orvel::chats {

// The outcome of a report to the messages service: sent, or not sent because no server is configured
// (nothing is kept for a later send).
enum class ReportResult { sent, notSent };

// Whether a user id may go into a block path ("^[A-Za-z0-9_-]{1,64}$").
inline bool isBlockableUserId(const QString& userId) { return data::isSafeId(userId); }

// The user ids this user has blocked. Starts empty on every build (every change of the messages
// client) and merges in the server's list when it arrives; without a client (demo mode) only the
// local set changes.
class BlockedUsers : public Notifier<QSet<QString>>, public std::enable_shared_from_this<BlockedUsers> {
public:
    QSet<QString> build(Ref& ref) override;

    // PUT /msg/v1/blocks/<id>, then the id is added. A failed request (ApiException) leaves the
    // set unchanged; an id that fails isBlockableUserId throws std::invalid_argument before any request.
    QCoro::Task<> block(QString userId);
    // DELETE /msg/v1/blocks/<id>, then the id is removed.
    QCoro::Task<> unblock(QString userId);
    // GET /msg/v1/blocks: adds every string of "items"; ApiException is ignored.
    QCoro::Task<> loadBlockedUsers(std::shared_ptr<data::ApiClient> client);

    bool isBlocked(const QString& userId) const { return mounted() && state().contains(userId); }

private:
    QCoro::Task<> change(QString userId, QByteArray method, bool add);

    std::shared_ptr<data::ApiClient> client_;
    quint64 generation_ = 0;
};

extern const NotifierProvider<BlockedUsers> blockedUsersProvider;

}  // namespace orvel::chats
