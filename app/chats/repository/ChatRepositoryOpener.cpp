/*
 * Opens one user's chat store and moves an unusable one aside, both from the same
 * StoreEnvironment. Opening runs in a fixed order: the support directory, then the key, which
 * needs the database path, then the database with that key, then the repository over it. Both
 * operations derive the file from the same directory and user id, so the file set aside is the one
 * opening would use.
 */
#include "chats/repository/ChatRepositoryOpener.h"

#include <QDir>

#include "core/storage/PreferencesStore.h"
#include "core/storage/PrivateFiles.h"
#include "core/storage/SecureStore.h"
#include "data/db/DbErrors.h"
#include "data/store/DbKey.h"
#include "data/store/SetAside.h"
#include "data/store/StoreErrors.h"
#include "data/store/UserDatabase.h"

namespace orvel::chats {

QString applicationSupportDirectory() {
    const QString dir = PreferencesStore::dataDirectory();
    if (dir.isEmpty()) throw data::DataFolderError(QStringLiteral("The platform has no application-support directory"));
    if (!ensurePrivateDirectory(dir))
        throw data::DataFolderError(QStringLiteral("The application-support directory cannot be created"));
    // Files an older version or another program left with a wider mode.
    restrictFilesToOwner(dir);
    return dir;
}

QCoro::Task<std::shared_ptr<ChatRepository>> openChatRepository(const StoreEnvironment& environment, QString userId,
                                                                std::shared_ptr<data::PacketTransport> transport) {
    const StoreEnvironment env = environment;  // the caller's copy may not outlive the first suspension
    const QString directory = env.supportDirectory ? env.supportDirectory() : applicationSupportDirectory();
    // `userId` is copied here, not moved, as the database and the repository still need it.
    const QString key =
        co_await data::loadOrCreateDbKey(*env.secureStore, userId, data::userDatabasePath(directory, userId));
    auto database = data::openUserDatabase(directory, userId, key);
    co_return std::make_shared<ChatRepository>(std::move(database), userId, std::move(transport),
                                               env.clock ? *env.clock : systemClock(),
                                               env.timers ? *env.timers : systemTimers());
}

ChatRepositoryOpener makeChatRepositoryOpener(StoreEnvironment environment) {
    // Holds the environment by value, so the opener outlives the caller's copy; whatever `clock`
    // and `timers` point to must live as long.
    return [environment](QString userId, std::shared_ptr<data::PacketTransport> transport) {
        return openChatRepository(environment, std::move(userId), std::move(transport));
    };
}

ChatStoreSetAside makeChatStoreSetAside(StoreEnvironment environment) {
    return [environment](QString userId) {
        const QString directory =
            environment.supportDirectory ? environment.supportDirectory() : applicationSupportDirectory();
        const QDateTime now = (environment.clock ? *environment.clock : systemClock()).now();
        // Closes nothing itself; a repository open over this file must be closed before the call.
        return data::setDatabaseAside(data::userDatabasePath(directory, userId), now);
    };
}

}  // namespace orvel::chats
