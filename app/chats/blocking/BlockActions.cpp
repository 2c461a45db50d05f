/*
 * Runs the block and unblock flows for a chat screen. Blocking asks first, then goes through the
 * BlockedUsers notifier and shows the outcome; unblocking skips the question. The screen can close
 * during any wait, so isShown() is asked again before each notice. The shared pointer keeps the
 * screen object alive meanwhile, but the container is held by reference and must outlive both
 * coroutines.
 */
#include "chats/blocking/BlockActions.h"

#include "chats/ChatsLog.h"
#include "chats/ChatsTexts.h"
#include "chats/blocking/BlockedUsers.h"
#include "core/text/AppStrings.h"
#include "data/net/ApiException.h"

namespace orvel::chats {

ConfirmBlockDialog confirmBlockDialog(const QString& peerName) {
    ConfirmBlockDialog dialog;
    dialog.title = peerName.isEmpty() ? uiText(chat_texts::blockTitleAnonymous)
                                      : uiText(chat_texts::blockTitleNamed) + peerName + u'?';
    dialog.text = uiText(chat_texts::blockText);
    dialog.cancelLabel = uiText(chat_texts::cancel);
    dialog.confirmLabel = uiText(chat_texts::block);
    return dialog;
}

QCoro::Task<bool> blockUser(ProviderContainer& container, std::shared_ptr<BlockScreen> screen, QString peerName,
                            QString userId) {
    // Arguments are built before each co_await (GCC 12: core/async/Spawn.cpp).
    ConfirmBlockDialog dialog = confirmBlockDialog(peerName);
    const std::optional<bool> confirmed = co_await screen->confirmBlock(std::move(dialog));
    // Cancel gives false and dismissal gives none; comparing with true stops on both. A screen
    // that closed during the question also stops the block, even if it was confirmed.
    if (confirmed != true || !screen->isShown()) co_return false;
    try {
        // Awaited inside the try, because an exception from the coroutine is rethrown at the
        // co_await.
        co_await container.notifier(blockedUsersProvider).block(userId);
    } catch (const data::ApiException&) {
        if (screen->isShown()) screen->showSnack(uiText(chat_texts::blockFailed));
        co_return false;
    } catch (const std::invalid_argument&) {
        // An id that cannot name a block is refused before any request.
        qCWarning(lcChats) << "block refused: malformed user id";
        co_return false;
    }
    // The block already holds at this point, so a closed screen only loses the notice and the
    // answer stays true.
    if (screen->isShown()) screen->showSnack(uiText(chat_texts::blocked));
    co_return true;
}

QCoro::Task<> unblockUser(ProviderContainer& container, std::shared_ptr<BlockScreen> screen, QString userId) {
    try {
        co_await container.notifier(blockedUsersProvider).unblock(userId);
    } catch (const data::ApiException&) {
        if (screen->isShown()) screen->showSnack(uiText(chat_texts::unblockFailed));
    } catch (const std::invalid_argument&) {
        qCWarning(lcChats) << "unblock refused: malformed user id";
    }
}

}  // namespace orvel::chats
