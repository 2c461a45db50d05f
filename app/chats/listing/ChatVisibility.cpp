/*
 * Keeps which chats are archived or deleted, saves that to the settings and erases deleted chats'
 * messages from the repository. A deletion hides the chat in memory first, then writes the
 * settings, then purges, so a purge that didn't finish can be taken up from the saved entry.
 * deletedChatPurgesProvider does that when a repository becomes available, by going through the
 * recorded deletions again.
 */
#include "chats/listing/ChatVisibility.h"

#include <QRegularExpression>

#include "chats/ChatsLog.h"
#include "chats/listing/ChatListOrder.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"

namespace orvel::chats {
namespace {

std::optional<QDateTime> deletionTimeOf(QStringView text) {
    // Up to 18 digits fit a qint64, so toLongLong can't overflow on text that passes.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!wholeNumber.match(text.toString()).hasMatch()) return std::nullopt;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(text.toLongLong(), Qt::UTC);
    if (!at.isValid()) return std::nullopt;
    return at;
}

// Keeps one entry per chat: a repeated id takes the new time but holds its old place.
void setDeleted(QList<std::pair<QString, QDateTime>>& deleted, const QString& chatId, const QDateTime& at) {
    for (auto& entry : deleted)
        if (entry.first == chatId) {
            entry.second = at;
            return;
        }
    deleted.append({chatId, at});
}

}  // namespace

std::optional<QDateTime> ChatVisibility::deletedAt(const QString& chatId) const {
    for (const auto& entry : deleted)
        if (entry.first == chatId) return entry.second;
    return std::nullopt;
}

// Deleted entries read as id|milliseconds: c1|5000 gives c1 deleted five seconds after the epoch.
// A missing bar, an empty id or a time that isn't a whole number drops that entry alone, and for a
// repeated id the last valid one counts.
ChatVisibility ChatVisibility::load(const QStringList& archivedEntries, const QStringList& deletedEntries) {
    ChatVisibility out;
    for (const QString& entry : deletedEntries) {
        const qsizetype bar = entry.indexOf(u'|');
        if (bar <= 0) continue;
        const std::optional<QDateTime> at = deletionTimeOf(QStringView(entry).sliced(bar + 1));
        if (!at) continue;
        setDeleted(out.deleted, entry.left(bar), *at);
    }
    for (const QString& id : archivedEntries)
        if (!out.archived.contains(id)) out.archived.append(id);
    return out;
}

QStringList ChatVisibility::deletedEntries() const {
    QStringList out;
    for (const auto& [id, at] : deleted) out.append(SettingsStore::deletedChatEntry(id, at.toMSecsSinceEpoch()));
    return out;
}

ChatPurgeError::ChatPurgeError() : std::runtime_error("the deleted chat's messages were not removed") {}

ChatVisibility ChatVisibilityNotifier::build(Ref& ref) {
    const std::shared_ptr<SettingsStore> settings = ref.watch(settingsStoreProvider);
    return ChatVisibility::load(settings->archivedChats(), settings->deletedChats());
}

// Answers true once the messages are purged, and false for the assistant or when the holder is
// found unmounted before an attempt; throws ChatPurgeError when the last attempt fails. chatId is
// taken by value because the coroutine needs it after suspending.
QCoro::Task<bool> ChatVisibilityNotifier::deleteChat(QString chatId) {
    if (chatId == kAssistantChatId) co_return false;
    // The container ends this holder before it goes: while the holder is mounted, the container is there.
    const std::shared_ptr<ChatVisibilityNotifier> self = shared_from_this();
    ProviderContainer& container = ref().container();
    const std::shared_ptr<SettingsStore> settings = ref().read(settingsStoreProvider);
    const QDateTime deletedAt = ref().read(clockProvider)().toUTC();

    ChatVisibility next = state();
    setDeleted(next.deleted, chatId, deletedAt);
    next.archived.removeAll(chatId);
    // Both lists are copied out before next is moved into the state, so the saves below write what
    // this deletion produced even if the state changes meanwhile.
    const QStringList deletedEntries = next.deletedEntries();
    const QStringList archived = next.archived;
    setState(std::move(next));

    // Of this holder only mounted() is read after the first write: it may be rebuilt meanwhile.
    co_await settings->saveDeletedChats(deletedEntries);
    co_await settings->saveArchivedChats(archived);
    const QDateTime cutoff = ChatVisibility::purgeCutoff(deletedAt);
    // The chat stays hidden either way; its messages must really go, so a failed purge is tried again
    // and then reported rather than passed off as done.
    for (int attempt = 1;; ++attempt) {
        // Checked before each attempt because container is a plain reference, valid only while the
        // holder is mounted.
        if (!self->mounted()) {
            qCInfo(lcChats) << "deleted chat not purged: the session ended first";
            co_return false;
        }
        try {
            const std::shared_ptr<ChatRepository> repository = co_await container.readFuture(chatRepositoryProvider);
            co_await repository->purgeChatMessages(chatId, cutoff);
            break;
        } catch (const std::exception& e) {
            qCWarning(lcChats) << "deleted chat not purged, attempt" << attempt << ":" << e.what();
            // attempt starts at 1, so kPurgeAttempts is the total number of tries, the first
            // included.
            if (attempt >= kPurgeAttempts) throw ChatPurgeError();
        }
    }
    co_return true;
}

const NotifierProvider<ChatVisibilityNotifier> chatVisibilityProvider(QStringLiteral("chatVisibilityProvider"));

// Both arguments are held by value, so the repository and the list being walked outlive each
// suspension. One chat's failure is logged and the loop goes on to the next.
QCoro::Task<> purgeDeletedChats(std::shared_ptr<ChatRepository> repository, ChatVisibility visibility) {
    for (const auto& [chatId, at] : visibility.deleted) {
        try {
            const qint64 purged = co_await repository->purgeChatMessages(chatId, ChatVisibility::purgeCutoff(at));
            if (purged > 0) qCInfo(lcChats) << "finished the purge of a deleted chat:" << purged << "messages";
        } catch (const std::exception& e) {
            qCWarning(lcChats) << "deleted chat not purged at open:" << e.what();
        }
    }
}

// Serves for its listener; the value itself is constantly true. The visibility is read when the
// repository arrives, so deletions made up to then are included.
const Provider<bool> deletedChatPurgesProvider(QStringLiteral("deletedChatPurgesProvider"), [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    ref.listen(
        chatRepositoryProvider,
        [container](const auto&, const AsyncValue<std::shared_ptr<ChatRepository>>& store) {
            const std::shared_ptr<ChatRepository>* repository = store.valueOrNull();
            if (!repository || !*repository) return;
            spawn(purgeDeletedChats(*repository, container->read(chatVisibilityProvider)), QStringLiteral("chats"));
        },
        true);
    return true;
});

}  // namespace orvel::chats
