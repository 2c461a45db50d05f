#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/providers/Providers.h"
#include "data/store/ScreenRecords.h"

namespace orvel::chats {

inline constexpr int kMaxPinnedChats = 5;

// Changes of the pinned list (PinnedChats) and the archive (ChatVisibility). Each is immediate in
// memory and true when it changed something; the settings writes follow unawaited, and a failed
// write is dropped (the change holds for this run).
bool pinChat(ProviderContainer& container, const QString& chatId);  // false for "orvel", pinned, or 5 pinned
bool unpinChat(ProviderContainer& container, const QString& chatId);
bool movePinnedChat(ProviderContainer& container, const QString& chatId, int step);  // step −1 or +1
void savePinnedChats(ProviderContainer& container, const QStringList& ids);
bool setChatArchived(ProviderContainer& container, const QString& chatId, bool archived);
void saveArchivedChats(ProviderContainer& container, const QStringList& ids);

// One tile of a row's swipe actions.
struct ChatSwipeAction {
    QString id;  // "pin", "unpin", "read", "archive", "unarchive", "delete"
    QString label;
    QString icon;
    QString colorRole;  // a colour token of the theme
    friend bool operator==(const ChatSwipeAction&, const ChatSwipeAction&) = default;
};
struct ChatSwipeActions {
    std::vector<ChatSwipeAction> leading;
    std::vector<ChatSwipeAction> trailing;
};
ChatSwipeActions chatSwipeActions(const data::ChatSummary& chat, bool pinned, bool inArchive);

// One row of the long-press menu sheet.
struct ChatMenuRow {
    QString key;  // "orvel-always-first", "pin", "unpin", "pin-up", "pin-down"
    QString title;
    QString glyph;
    QString subtitle;
    friend bool operator==(const ChatMenuRow&, const ChatMenuRow&) = default;
};
std::vector<ChatMenuRow> chatMenuRows(const QString& chatId, const QStringList& pinned);

// What a swipe tile or a menu row does; answers the notice to show ("" for none).
QString runChatMenuRow(ProviderContainer& container, const QString& chatId, const QString& key);
QString runChatSwipeAction(ProviderContainer& container, const QString& chatId, const QString& actionId);

// Marks the chat read once the repository is there; failures are dropped.
QCoro::Task<> markChatReadWhenReady(ProviderContainer& container, QString chatId);

// The delete confirmation's texts.
QString deleteChatDialogTitle(const QString& chatTitle);
QString deleteChatDialogText();

}  // namespace orvel::chats
