#include "chats/repository/ChatRepository.h"

#include "data/store/StoreQueries.h"
#include "data/transport/PacketTransport.h"

namespace orvel {

ChatRepository::ChatRepository(std::shared_ptr<AppDatabase> database, QString ownUserId,
                               std::shared_ptr<PacketTransport> transport, Clock& clock, TimerFactory& timers)
    : database_(std::move(database)), ownUserId_(std::move(ownUserId)), transport_(std::move(transport)), clock_(clock) {
    if (transport_) requireSecureTransport(*transport_);
    outbox_ = Outbox::create(database_, transport_, clock_, timers);
}

ChatRepository::~ChatRepository() {
    outbox_->stop();
    incomingSignals_.close();
    privacyEvents_.close();
}

db::WatchHandle ChatRepository::watchMessages(const QString& chatId,
                                              std::function<void(const std::vector<ChatMessage>&)> onMessages,
                                              std::function<void(std::exception_ptr)> onError,
                                              std::function<void()> onDone) {
    return watchChatMessages(*database_, chatId, std::move(onMessages), std::move(onError), std::move(onDone));
}

QCoro::Task<> ChatRepository::close() {
    closed_ = true;
    outbox_->stop();
    incomingSignals_.close();
    privacyEvents_.close();
    // Held here: the owner may let go of the repository while the database closes.
    std::shared_ptr<AppDatabase> database = database_;
    co_await database->close();
}

}  // namespace orvel
