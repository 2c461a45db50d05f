#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "chats/payload/MessagePayload.h"
#include "chats/repository/Contact.h"
#include "chats/repository/EventStream.h"
#include "chats/repository/IncomingBatch.h"
#include "chats/repository/IncomingDecoder.h"
#include "chats/repository/IncomingEvents.h"
#include "core/async/Clock.h"
#include "data/packet/PacketCodec.h"
#include "data/store/AppDatabase.h"
#include "data/store/ScreenRecords.h"
#include "data/transport/Envelopes.h"
#include "data/transport/PacketTransport.h"

namespace orvel::data {
class Outbox;
}

namespace orvel::chats {

// The chats' single door to the signed-in user's database and outbox: reading chats, messages and
// contacts; sending own messages through the outbox; applying delivered envelopes, receipts, read
// marks and privacy events. One per signed-in user, on the UI event loop; every write is one
// transaction on the database's worker.
class ChatRepository : public data::IncomingEnvelopeSink, public std::enable_shared_from_this<ChatRepository> {
public:
    template <class T>
    using OnData = std::function<void(const T&)>;
    using OnError = std::function<void(std::exception_ptr)>;

    // Throws std::logic_error when the transport would carry messages without TLS and pinned
    // certificates. Without a transport nothing leaves the device: messages wait in the outbox.
    ChatRepository(std::shared_ptr<data::AppDatabase> database, QString ownUserId,
                   std::shared_ptr<data::PacketTransport> transport, Clock& clock = systemClock(),
                   TimerFactory& timers = systemTimers());
    ~ChatRepository() override;
    ChatRepository(const ChatRepository&) = delete;
    ChatRepository& operator=(const ChatRepository&) = delete;

    data::AppDatabase& database() const { return *database_; }
    const std::shared_ptr<data::AppDatabase>& databaseHandle() const { return database_; }
    const QString& ownUserId() const { return ownUserId_; }
    const std::shared_ptr<data::PacketTransport>& transport() const { return transport_; }
    Clock& clock() const { return clock_; }
    data::Outbox& outbox() const { return *outbox_; }

    // Call signals and receptionist cards from other users; never stored. Both streams deliver from
    // the event loop, never inside the call that publishes.
    EventStream<IncomingSignal>& incomingSignals() { return *incomingSignals_; }
    // Privacy events, after they were applied to stored messages.
    EventStream<PrivacyEvent>& privacyEvents() { return *privacyEvents_; }

    // Reading. Each watch emits now and after every change of the tables it reads.
    // Every chat, newest last time first, chats without one at the end.
    data::WatchHandle watchChatList(OnData<std::vector<data::ChatSummary>> onList, OnError onError = {},
                                    std::function<void()> onDone = {});
    // A chat's messages in sending order, oldest first.
    data::WatchHandle watchChatMessages(const QString& chatId, OnData<std::vector<data::ChatMessage>> onMessages,
                                        OnError onError = {}, std::function<void()> onDone = {});
    // The newest `size` messages of a chat and what lies before them (the open chat's window).
    data::WatchHandle watchMessageWindow(const QString& chatId, int size, OnData<data::ChatMessageWindow> onWindow,
                                         OnError onError = {}, std::function<void()> onDone = {});
    // Every contact by name.
    data::WatchHandle watchContacts(OnData<std::vector<Contact>> onContacts, OnError onError = {},
                                    std::function<void()> onDone = {});
    QCoro::Task<std::optional<Contact>> findContact(QString userId);
    // Inserts the contact, or replaces name, handle, note, verified and online of the stored one.
    QCoro::Task<> upsertContact(Contact contact);
    // The personal chat with the contact, created when there is none; ChatStateError "Контакт не
    // найден" without the contact.
    QCoro::Task<QString> ensureDirectChat(QString contactId);
    QCoro::Task<std::optional<data::ChatMessage>> messageById(QString messageId);
    // How many messages of the chat were sent after this one (what a window must hold to show it);
    // none when the chat has no such message.
    QCoro::Task<std::optional<qint64>> messagesNewerThan(QString chatId, QString messageId);

    // Sending. Validation fails before anything is written; "Чат не найден" rolls everything back.
    // Answers once the message and its outbox row are stored (pending); the outbox is woken and
    // sends it in the background.
    QCoro::Task<data::ChatMessage> sendChatMessage(QString chatId, MessagePayload payload, QString body,
                                                   QString lastText,
                                                   std::optional<data::Attachment> attachment = std::nullopt);
    QCoro::Task<data::ChatMessage> sendTextMessage(QString chatId, QString text);
    QCoro::Task<data::ChatMessage> sendFileMessage(QString chatId, data::Attachment attachment, QString caption = {});
    // Makes a failed message pending and due, then flushes.
    QCoro::Task<> retryMessage(QString messageId);
    // One outbox pass (0 without a transport); a pass asked for while one runs makes it run once more.
    QCoro::Task<int> flushOutbox();
    // Starts a pass in the background (failures are logged).
    void wakeOutbox();
    // Completes when no outbox pass runs.
    QCoro::Task<> outboxIdle();

    // Incoming. Unreadable envelopes are dropped and complete normally; database failures and
    // malformed privacy objects fail, so the envelope is not acknowledged.
    QCoro::Task<> applyIncomingMessage(data::DeliveredEnvelope envelope) override;
    // A run of envelopes in one transaction, each checked as above, for at most 50 ms of work: the
    // answer says how many were applied, and why the next one was not when it failed (the ones
    // before it stay). One delivered receipt per conversation carries the run's stored messages.
    QCoro::Task<data::DeliveryBatchOutcome> applyIncomingBatch(std::vector<data::DeliveredEnvelope> envelopes,
                                                               data::ReadAheadPtr ahead = nullptr) override;
    // Decodes a run (payloads, senders) while the run before it is stored; only this repository
    // applies what it answers, any other reads the envelopes again. What its decoder read of an
    // envelope as it arrived is taken as it is.
    data::ReadAheadPtr readIncomingAhead(const std::vector<data::DeliveredEnvelope>& envelopes) const override;
    // Reads envelopes for this user in the current language, off the UI thread.
    std::shared_ptr<const data::EnvelopeDecoder> envelopeDecoder() const override;
    QCoro::Task<> applySystemEnvelope(data::DeliveredEnvelope envelope);
    // Sent straight through the transport when it is available; never fails, never retried.
    QCoro::Task<> sendReceipt(QString conversationId, ReceiptKind kind, QStringList messageIds);
    // Sets the unread count to 0 and marks the chat's unread incoming messages read, then sends one
    // read receipt with their ids when there were any.
    QCoro::Task<> markChatRead(QString chatId);
    // A chat on screen: while `lookedAt` answers true (asked on the event loop as each run of
    // deliveries begins), its incoming messages are stored read as they arrive, count as no unread
    // and are named in a read receipt instead of a delivered one, as marking the chat read would
    // leave them. Until the handle is let go.
    std::shared_ptr<const void> showChat(QString chatId, std::function<bool()> lookedAt);
    QCoro::Task<> applyPrivacyEvent(PrivacyEvent event);
    // Deletes the chat's messages with these ids and their outbox rows.
    QCoro::Task<> deleteMessagesByClientIds(QString chatId, QStringList messageIds);
    // The chat's last text and author from its newest message (the empty text without one).
    QCoro::Task<> refreshChatPreview(QString chatId);
    // Deletes the chat's messages sent before the cutoff (compared as instants) and their outbox
    // rows; answers how many.
    QCoro::Task<qint64> purgeChatMessages(QString chatId, QDateTime cutoff);

    // Ends the signal stream, then the privacy stream, then closes the database.
    QCoro::Task<> close();
    bool isClosed() const { return closed_; }

private:
    template <class T>
    void publishLater(const std::shared_ptr<EventStream<T>>& stream, T event);
    // This user's decoder in the current language (a new one after the language changed).
    const std::shared_ptr<const IncomingDecoder>& decoder() const;
    // What applying the envelope comes to; throws MalformedEnvelopeError for a malformed privacy object.
    IncomingOp incomingOpOf(const data::DeliveredEnvelope& envelope) const;
    IncomingOp systemOpOf(const data::DeliveredEnvelope& envelope) const;
    // Applies the ops in one transaction, then publishes and sends receipts; `unreadable` is the
    // failure of the envelope after the last op, reported once all ops were applied.
    QCoro::Task<data::DeliveryBatchOutcome> applyOps(std::shared_ptr<const std::vector<IncomingOp>> ops,
                                                     std::exception_ptr unreadable);
    // Stored as local time, as every other message time is.
    data::DbDateTime receivedAt(const data::DeliveredEnvelope& envelope) const;
    // The shown chats the user looks at now, among those the ops write into.
    std::vector<QString> chatsLookedAt(const std::vector<IncomingOp>& ops);

    struct ShownChat {
        QString chatId;
        std::function<bool()> lookedAt;
    };

    std::shared_ptr<data::AppDatabase> database_;
    QString ownUserId_;
    std::shared_ptr<data::PacketTransport> transport_;
    Clock& clock_;
    data::PacketCodec codec_;
    mutable std::shared_ptr<const IncomingDecoder> decoder_;
    std::shared_ptr<data::Outbox> outbox_;
    std::shared_ptr<EventStream<IncomingSignal>> incomingSignals_;
    std::shared_ptr<EventStream<PrivacyEvent>> privacyEvents_;
    std::vector<std::weak_ptr<const ShownChat>> shown_;
    bool closed_ = false;
};

inline QCoro::Task<> closeChatRepository(ChatRepository& repository) { return repository.close(); }
// A flush of the repository's outbox (after a connect, or when the chat list is pulled down).
inline QCoro::Task<int> flushChatOutbox(ChatRepository& repository) { return repository.flushOutbox(); }

}  // namespace orvel::chats
