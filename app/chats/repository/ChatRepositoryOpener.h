#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "chats/repository/ChatRepository.h"

namespace orvel {
class SecureStore;
}

namespace orvel::chats {

// What opening a user's repository needs from the application.
struct StoreEnvironment {
    std::shared_ptr<SecureStore> secureStore;
    // The application-support directory; throws when there is none.
    std::function<QString()> supportDirectory;
    Clock* clock = nullptr;
    // The outbox's wake-up timers (the system's when absent).
    TimerFactory* timers = nullptr;
};

// The folder for per-user files: the platform's application-data location, created when missing.
// Throws DbStateError when the platform has none or it cannot be created.
QString applicationSupportDirectory();

// Opens `userId`'s repository over `transport`: the support directory, the user's key (made when
// there is none and no file exists), the encrypted database, then the repository.
QCoro::Task<std::shared_ptr<ChatRepository>> openChatRepository(const StoreEnvironment& environment, QString userId,
                                                                std::shared_ptr<data::PacketTransport> transport);

// The opener the repository provider calls (it can be replaced in tests).
using ChatRepositoryOpener =
    std::function<QCoro::Task<std::shared_ptr<ChatRepository>>(QString userId, std::shared_ptr<data::PacketTransport>)>;
ChatRepositoryOpener makeChatRepositoryOpener(StoreEnvironment environment);

// Moves `userId`'s database file that cannot be opened aside (renamed, never deleted) so the next
// open starts an empty one; answers the new path, empty when there was no file.
using ChatStoreSetAside = std::function<QString(QString userId)>;
ChatStoreSetAside makeChatStoreSetAside(StoreEnvironment environment);

}  // namespace orvel::chats
