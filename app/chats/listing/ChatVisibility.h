#pragma once

#include <stdexcept>

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

#include "core/providers/Providers.h"

namespace orvel::chats {

class ChatRepository;

// Which chats this device keeps out of the main list. Replaced as a whole on every change.
struct ChatVisibility {
    QStringList archived;  // ids, each once, in the order they were archived
    // Chat id → deletion time (UTC), in the order the ids were first deleted.
    QList<std::pair<QString, QDateTime>> deleted;

    bool isArchived(const QString& chatId) const { return archived.contains(chatId); }
    std::optional<QDateTime> deletedAt(const QString& chatId) const;

    // `deleted_chats` entries: "<chat id>|<ms since the epoch>". An entry without "|", with "|" first,
    // or whose time is not a whole number is skipped; a later entry for an id replaces an earlier one.
    static ChatVisibility load(const QStringList& archivedEntries, const QStringList& deletedEntries);
    QStringList deletedEntries() const;
    // What a deletion at `deletedAt` purges: the chat's messages sent before this (a second later, so
    // one sent in the same second goes too).
    static QDateTime purgeCutoff(const QDateTime& deletedAt) { return deletedAt.addSecs(1); }

    friend bool operator==(const ChatVisibility&, const ChatVisibility&) = default;
};

// The messages of a deleted chat could not be removed (after the retries); the chat stays hidden.
class ChatPurgeError : public std::runtime_error {
public:
    ChatPurgeError();
};

// The holder of ChatVisibility, loaded from `archived_chats` and `deleted_chats` and reloaded whenever
// the settings provider changes.
class ChatVisibilityNotifier : public Notifier<ChatVisibility>,
                               public std::enable_shared_from_this<ChatVisibilityNotifier> {
public:
    ChatVisibility build(Ref& ref) override;

    // Hides the chat locally (not "orvel"): records the deletion time, takes it out of the archive,
    // saves both settings (awaited; a failed write propagates after the state has changed), then
    // purges its messages up to the deletion time plus 1 s, trying up to three times before it fails
    // with ChatPurgeError. True when hidden and purged; false when the container ends before the purge,
    // which then runs when the next chat store opens (deletedChatPurgesProvider).
    QCoro::Task<bool> deleteChat(QString chatId);
    static constexpr int kPurgeAttempts = 3;
};

extern const NotifierProvider<ChatVisibilityNotifier> chatVisibilityProvider;

// Finishes the deletions cut short before their purge: purges each deleted chat's messages up to its
// cutoff. A chat already purged has nothing left before it, so this writes nothing for it.
QCoro::Task<> purgeDeletedChats(std::shared_ptr<ChatRepository> repository, ChatVisibility visibility);
// Runs purgeDeletedChats on every chat store as it opens, for as long as the container lasts; the
// chats area reads it once the container exists.
extern const Provider<bool> deletedChatPurgesProvider;

}  // namespace orvel::chats
