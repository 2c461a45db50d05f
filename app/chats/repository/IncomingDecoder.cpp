/*
 * Turns one delivered envelope into the operation the repository applies later, without writing
 * anything itself. decode passes over system envelopes and wraps the result of opOf, which parses
 * the payload, drops what cannot be read, asks mayDeliver about the sender, and then builds a
 * message, receipt or signal. The result depends on the envelope, the own user id and the texts
 * given at construction.
 */
#include "chats/repository/IncomingDecoder.h"

#include "chats/ChatsLog.h"
#include "chats/ChatsTexts.h"
#include "chats/payload/AttachmentPreview.h"
#include "chats/payload/ChatIds.h"
#include "chats/payload/MessagePayload.h"

namespace orvel::chats {

using data::DeliveredEnvelope;

// Only a reference to the strings is kept, so they must outlive the decoder.
IncomingDecoder::IncomingDecoder(QString ownUserId, const AppStrings& strings)
    : ownUserId_(std::move(ownUserId)), strings_(strings) {}

// The decoder must be owned by a std::shared_ptr, or shared_from_this() throws std::bad_weak_ptr.
// The result keeps its decoder alive through `by`.
std::shared_ptr<const data::DecodedEnvelope> IncomingDecoder::decode(const DeliveredEnvelope& envelope) const {
    if (envelope.isSystem) return nullptr;
    auto read = std::make_shared<DecodedIncoming>();
    read->by = shared_from_this();
    read->op = opOf(envelope, &read->datedOnArrival);
    return read;
}

// In a "dm:" chat the sender must equal the peer; a chat id that yields no peer matches no sender
// and is refused too. Own messages need a direct chat with a peer.
bool IncomingDecoder::mayDeliver(const DeliveredEnvelope& envelope, bool fromMe) const {
    const QString& conversation = envelope.conversationId;
    if (envelope.senderUserId.isEmpty() || isSystemConversation(conversation)) return false;
    const std::optional<QString> peer = peerOfDirectChat(conversation, ownUserId_);
    if (fromMe) return peer.has_value();
    if (conversation.startsWith(u"dm:")) return peer == envelope.senderUserId;
    return true;
}

IncomingOp IncomingDecoder::opOf(const DeliveredEnvelope& envelope, bool* datedOnArrival) const {
    *datedOnArrival = false;
    std::optional<MessagePayload> payload;
    // Only these two errors become a Drop; any other exception leaves opOf.
    try {
        payload = parsePayloadUtf8(codec_.packetBody(envelope.bytes));
    } catch (const data::FormatError&) {
    } catch (const PayloadError&) {}
    if (!payload) {
        qCInfo(lcChats) << "delivery dropped: unreadable payload";
        return incoming::Drop{};
    }
    const bool fromMe = envelope.senderUserId == ownUserId_;
    const bool isMessage =
        std::holds_alternative<TextPayload>(*payload) || std::holds_alternative<FilePayload>(*payload);
    // Own receipts and signals from the user's other devices are not for this one.
    if (fromMe && !isMessage) return incoming::Drop{};
    if (!mayDeliver(envelope, fromMe)) {
        qCWarning(lcChats) << "delivery refused: sender may not write into this conversation";
        return incoming::Drop{};
    }
    if (isMessage) {
        incoming::Message m;
        std::optional<data::Attachment> attachment;
        if (auto* text = std::get_if<TextPayload>(&*payload)) {
            m.body = std::move(text->body);
        } else {
            auto& file = std::get<FilePayload>(*payload);
            m.body = std::move(file.caption);
            attachment = std::move(file.attachment);
        }
        m.id = envelope.clientMsgId;
        m.chatId = envelope.conversationId;
        m.author = envelope.senderUserId;
        m.attachmentText = attachment ? std::optional<QString>(attachmentJsonText(*attachment)) : std::nullopt;
        m.preview = attachment ? attachmentPreview(*attachment, m.body, strings_) : m.body;
        // A delivery without a server time is dated by its arrival, not by the epoch.
        const qint64 serverMs = envelope.serverTime.isValid() ? envelope.serverTime.toMSecsSinceEpoch() : 0;
        // An invalid time and one exactly at the epoch both give 0 here; `at` then keeps its
        // default and the flag tells the caller to date the message.
        if (serverMs == 0)
            *datedOnArrival = true;
        else
            m.at = data::DbDateTime::fromMillis(serverMs, false);
        m.fromMe = fromMe;
        // The dereference relies on mayDeliver having refused own messages without a peer.
        m.peer = fromMe ? *peerOfDirectChat(envelope.conversationId, ownUserId_) : envelope.senderUserId;
        m.newChatTitle = strings_.pick(chat_texts::newContact);
        return m;
    }
    if (const auto* receipt = std::get_if<ReceiptPayload>(&*payload)) {
        return incoming::Receipt{
            envelope.conversationId, std::vector<QString>(receipt->messageIds.begin(), receipt->messageIds.end()),
            receipt->kind == ReceiptKind::read ? data::MessageStatus::read : data::MessageStatus::delivered};
    }
    // What is left must be a signal: std::get throws std::bad_variant_access for any other
    // alternative.
    const auto& signal = std::get<SignalPayload>(*payload);
    return incoming::Signal{IncomingSignal{envelope.conversationId, signal.signal, envelope.senderUserId}};
}

}  // namespace orvel::chats
