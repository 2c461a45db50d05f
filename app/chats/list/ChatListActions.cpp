/*
 * Carries out the chat list's pin, archive and read actions and describes the swipe tiles and menu
 * rows that offer them. A change to the pins or the archive is put into its provider first and
 * only then handed to the settings store, so the list reacts without waiting for the write. The
 * builders give each tile or row a string id, and the run functions compare against the same
 * strings, so both sides must change together. Deleting is only offered here: it needs a
 * confirmation, which the caller has to ask for.
 */
#include "chats/list/ChatListActions.h"

#include "chats/ChatsLog.h"
#include "chats/list/ChatListTexts.h"
#include "chats/listing/ChatListOrder.h"
#include "chats/listing/ChatVisibility.h"
#include "chats/listing/PinnedChats.h"
#include "chats/repository/RepositoryActions.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "core/text/AppStrings.h"

namespace orvel::chats {

namespace t = chat_list_texts;

namespace {

// A settings write nobody waits for; its failure is logged and dropped.
void writeLater(QCoro::Task<> write) {
    // The task is passed as a parameter, not captured: parameters live in the coroutine's frame,
    // while captures would die with the temporary lambda at the end of this statement.
    spawn(
        [](QCoro::Task<> w) -> QCoro::Task<> {
            try {
                co_await std::move(w);
            } catch (const std::exception& e) {
                qCWarning(lcChats) << "chat list setting not saved:" << e.what();
            }
        }(std::move(write)),
        QStringLiteral("chats"));
}

}  // namespace

// Replaces the whole list in memory and in the settings. It checks neither the limit nor
// duplicates; pinChat does that before calling it.
void savePinnedChats(ProviderContainer& container, const QStringList& ids) {
    container.notifier(pinnedChatsProvider).setState(ids);
    writeLater(container.read(settingsStoreProvider)->savePinnedChats(ids));
}

bool pinChat(ProviderContainer& container, const QString& chatId) {
    const QStringList pinned = container.read(pinnedChatsProvider);
    if (chatId == kAssistantChatId || pinned.contains(chatId) || pinned.size() >= kMaxPinnedChats) return false;
    // A new pin goes to the end of the pinned list.
    savePinnedChats(container, pinned + QStringList{chatId});
    return true;
}

bool unpinChat(ProviderContainer& container, const QString& chatId) {
    QStringList pinned = container.read(pinnedChatsProvider);
    if (chatId == kAssistantChatId || !pinned.contains(chatId)) return false;
    pinned.removeAll(chatId);
    savePinnedChats(container, pinned);
    return true;
}

bool movePinnedChat(ProviderContainer& container, const QString& chatId, int step) {
    QStringList pinned = container.read(pinnedChatsProvider);
    const qsizetype at = pinned.indexOf(chatId);
    if (at < 0 || (step != -1 && step != 1)) return false;
    // With pins a, b, c, moving b by +1 gives a, c, b. A step past either end is refused below and
    // does not wrap around.
    const qsizetype to = at + step;
    if (to < 0 || to >= pinned.size()) return false;
    pinned.move(at, to);
    savePinnedChats(container, pinned);
    return true;
}

// Unlike savePinnedChats, this only writes the settings; the caller has to update
// chatVisibilityProvider itself.
void saveArchivedChats(ProviderContainer& container, const QStringList& ids) {
    writeLater(container.read(settingsStoreProvider)->saveArchivedChats(ids));
}

bool setChatArchived(ProviderContainer& container, const QString& chatId, bool archived) {
    if (chatId == kAssistantChatId) return false;
    // Works on a copy, so the other parts of the visibility state are carried over unchanged into
    // the new one.
    ChatVisibility next = container.read(chatVisibilityProvider);
    if (archived) {
        if (!next.archived.contains(chatId)) next.archived.append(chatId);
    } else {
        next.archived.removeAll(chatId);
    }
    // Taken before `next` is moved into the provider, because the ids are still needed for the
    // settings write.
    const QStringList ids = next.archived;
    container.notifier(chatVisibilityProvider).setState(std::move(next));
    saveArchivedChats(container, ids);
    return true;
}

ChatSwipeActions chatSwipeActions(const data::ChatSummary& chat, bool pinned, bool inArchive) {
    ChatSwipeActions out;
    const bool assistant = chat.id == kAssistantChatId;
    // The assistant chat can be neither pinned, archived nor deleted, so at most it gets the
    // "read" tile.
    if (!assistant) {
        if (pinned)
            out.leading.push_back(
                {QStringLiteral("unpin"), uiText(t::unpin), QStringLiteral("pin"), QStringLiteral("accentBright")});
        else
            out.leading.push_back(
                {QStringLiteral("pin"), uiText(t::pin), QStringLiteral("pin"), QStringLiteral("accentBright")});
    }
    if (chat.unread > 0)
        out.leading.push_back(
            {QStringLiteral("read"), uiText(t::markRead), QStringLiteral("chats"), QStringLiteral("success")});
    if (!assistant) {
        if (inArchive)
            out.trailing.push_back({QStringLiteral("unarchive"), uiText(t::unarchive), QStringLiteral("file"),
                                    QStringLiteral("textMuted")});
        else
            out.trailing.push_back(
                {QStringLiteral("archive"), uiText(t::toArchive), QStringLiteral("file"), QStringLiteral("textMuted")});
        out.trailing.push_back(
            {QStringLiteral("delete"), uiText(t::remove), QStringLiteral("x"), QStringLiteral("danger")});
    }
    return out;
}

std::vector<ChatMenuRow> chatMenuRows(const QString& chatId, const QStringList& pinned) {
    if (chatId == kAssistantChatId)
        return {{QStringLiteral("orvel-always-first"), uiText(t::orvelFirst), QStringLiteral("swan"),
                 uiText(t::orvelFirstNote)}};
    const qsizetype at = pinned.indexOf(chatId);
    if (at < 0) return {{QStringLiteral("pin"), uiText(t::pin), QStringLiteral("pin"), {}}};
    std::vector<ChatMenuRow> rows{{QStringLiteral("unpin"), uiText(t::unpin), QStringLiteral("pin"), {}}};
    // The first pin has no way up and the last no way down; a single pinned chat therefore gets
    // "unpin" alone.
    if (at > 0) rows.push_back({QStringLiteral("pin-up"), uiText(t::moveUp), {}, {}});
    if (at < pinned.size() - 1) rows.push_back({QStringLiteral("pin-down"), uiText(t::moveDown), {}, {}});
    return rows;
}

QString runChatMenuRow(ProviderContainer& container, const QString& chatId, const QString& key) {
    // chatMenuRows offers "pin" only for a chat that is neither the assistant nor pinned, so a
    // refusal is reported as the limit being reached.
    if (key == QLatin1String("pin")) return pinChat(container, chatId) ? QString() : uiText(t::pinLimit);
    if (key == QLatin1String("unpin"))
        unpinChat(container, chatId);
    else if (key == QLatin1String("pin-up"))
        movePinnedChat(container, chatId, -1);
    else if (key == QLatin1String("pin-down"))
        movePinnedChat(container, chatId, +1);
    return {};
}

QString runChatSwipeAction(ProviderContainer& container, const QString& chatId, const QString& actionId) {
    if (actionId == QLatin1String("pin")) return pinChat(container, chatId) ? QString() : uiText(t::pinLimit);
    if (actionId == QLatin1String("unpin")) {
        unpinChat(container, chatId);
    } else if (actionId == QLatin1String("read")) {
        // Not awaited: the swipe returns at once, and a failure is logged inside the spawned task.
        spawn(markChatReadWhenReady(container, chatId), QStringLiteral("chats"));
    } else if (actionId == QLatin1String("archive")) {
        if (setChatArchived(container, chatId, true)) return uiText(t::archived);
    } else if (actionId == QLatin1String("unarchive")) {
        setChatArchived(container, chatId, false);
    }
    // Also the way out for "delete" and for unknown ids, which do nothing here.
    return {};
}

// The id is taken by value because the coroutine may go on after the caller's string is gone. The
// container is a reference and must outlive the wait.
QCoro::Task<> markChatReadWhenReady(ProviderContainer& container, QString chatId) {
    try {
        co_await markChatReadFromScreen(container, std::move(chatId));
    } catch (const std::exception& e) {
        qCWarning(lcChats) << "chat not marked read:" << e.what();
    }
}

QString deleteChatDialogTitle(const QString& chatTitle) {
    return uiText(t::deleteTitleStart) + chatTitle + uiText(t::deleteTitleEnd);
}

QString deleteChatDialogText() { return uiText(t::deleteText); }

}  // namespace orvel::chats
