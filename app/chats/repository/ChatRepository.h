#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include "chats/repository/EventStream.h"
#include "data/outbox/Outbox.h"
#include "data/store/AppDatabase.h"
#include "data/store/ScreenRecords.h"
#include "foundation/async/Clock.h"

namespace orvel {

// The chats of one account over its database. This is the part the local store needs: it holds
// the database, the own user id, the transport and the clock, owns the incoming-signal and
// privacy-event streams, owns the outbox over the database and the transport, serves a chat's
// messages, and closes streams before the database. A transport that is available but not secure
// is refused.
class ChatRepository {
public:
    ChatRepository(std::shared_ptr<AppDatabase> database, QString ownUserId, std::shared_ptr<PacketTransport> transport,
                   Clock& clock = systemClock(), TimerFactory& timers = systemTimers());
    ~ChatRepository();
    ChatRepository(const ChatRepository&) = delete;
    ChatRepository& operator=(const ChatRepository&) = delete;

    AppDatabase& database() const { return *database_; }
    const std::shared_ptr<AppDatabase>& databaseHandle() const { return database_; }
    const QString& ownUserId() const { return ownUserId_; }
    const std::shared_ptr<PacketTransport>& transport() const { return transport_; }
    Clock& clock() const { return clock_; }
    Outbox& outbox() const { return *outbox_; }

    // Call signals delivered in chat payloads; not stored.
    EventStream<nlohmann::ordered_json>& incomingSignals() { return incomingSignals_; }
    // Privacy events applied to stored messages, for the media side.
    EventStream<nlohmann::ordered_json>& privacyEvents() { return privacyEvents_; }

    // The chat's messages ordered by sending time, again after every change of the messages table.
    db::WatchHandle watchMessages(const QString& chatId, std::function<void(const std::vector<ChatMessage>&)> onMessages,
                                  std::function<void(std::exception_ptr)> onError = {},
                                  std::function<void()> onDone = {});

    // Ends the incoming-signal stream, then the privacy-event stream, then closes the database
    // (its watched queries end before the connection).
    QCoro::Task<> close();
    bool isClosed() const { return closed_; }

private:
    std::shared_ptr<AppDatabase> database_;
    QString ownUserId_;
    std::shared_ptr<PacketTransport> transport_;
    Clock& clock_;
    std::shared_ptr<Outbox> outbox_;
    EventStream<nlohmann::ordered_json> incomingSignals_;
    EventStream<nlohmann::ordered_json> privacyEvents_;
    bool closed_ = false;
};

inline QCoro::Task<> closeChatRepository(ChatRepository& repository) { return repository.close(); }
// A flush of the repository's outbox (after a connect, or when the chat list is pulled down).
inline QCoro::Task<int> flushChatOutbox(ChatRepository& repository) { return repository.outbox().flushOutbox(); }

}  // namespace orvel
