/*
 * Supplies the blocked bar of a chat and starts its two actions. The actions never set the blocked
 * flag themselves: they start a coroutine, the BlockedUsers set changes once the request succeeds,
 * and the listener from attached() brings that back through refresh().
 */
#include "chats/blocking/BlockedBannerModel.h"

#include "chats/ChatsTexts.h"
#include "chats/blocking/BlockActions.h"
#include "chats/blocking/BlockedUsers.h"
#include "chats/blocking/KitBlockScreen.h"
#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"

namespace orvel::chats {
namespace {

// Drops the bool answer to give spawn() a plain task; the result reaches the bar through the
// blocked set.
QCoro::Task<> blockQuietly(ProviderContainer& container, std::shared_ptr<BlockScreen> screen, QString name,
                           QString id) {
    co_await blockUser(container, std::move(screen), std::move(name), std::move(id));
}

}  // namespace

BlockedBannerModel::BlockedBannerModel(QObject* parent) : ScopedViewModel(parent) {}
BlockedBannerModel::~BlockedBannerModel() = default;

void BlockedBannerModel::setPeerId(const QString& id) {
    if (id == peerId_) return;
    peerId_ = id;
    emit peerIdChanged();
    refresh();
}

QString BlockedBannerModel::text() const { return uiText(chat_texts::blockedBar); }
QString BlockedBannerModel::unblockLabel() const { return uiText(chat_texts::unblock); }

void BlockedBannerModel::attached() {
    subscription_.emplace(
        container()->listen(blockedUsersProvider, [this](const auto&, const QSet<QString>&) { refresh(); }));
    // The peer id may have been set before there was a container, when refresh() could only answer
    // false, so the flag is worked out again.
    refresh();
}

void BlockedBannerModel::refresh() {
    // The container test comes first to guard the read; without a container or a peer id the
    // answer is false.
    const bool now = container() && !peerId_.isEmpty() && container()->read(blockedUsersProvider).contains(peerId_);
    if (now == blocked_) return;
    blocked_ = now;
    emit blockedChanged();
}

void BlockedBannerModel::unblock(QQuickItem* context) {
    if (!container()) return;
    // The coroutine takes its own copy of the peer id, so a later setPeerId() does not redirect
    // the request.
    spawn(unblockUser(*container(), std::make_shared<KitBlockScreen>(context), peerId_), QStringLiteral("chats"));
}

void BlockedBannerModel::block(QQuickItem* context, const QString& peerName) {
    if (!container()) return;
    spawn(blockQuietly(*container(), std::make_shared<KitBlockScreen>(context), peerName, peerId_),
          QStringLiteral("chats"));
}

}  // namespace orvel::chats
