// libFuzzer target: a frame read as a stream of JSON events reads as its tree does, delivery and all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/realtime/TvkFrames.h"

// Gives the same text to both readers and aborts at the first difference, which libFuzzer reports
// as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvel::data;
    // Invalid UTF-8 turns into replacement characters here, before either reader sees the text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ServerFrame tree = readServerFrame(text);
    const ReadFrame stream = readFrameForClient(text);
    if (stream.frame.type != tree.type) std::abort();
    // Other frames are compared by their whole body; a delivery is compared field by field below.
    if (tree.type != ServerFrame::Type::deliver) {
        if (stream.frame.body != tree.body) std::abort();
        return 0;
    }
    DeliveryDrop drop = DeliveryDrop::none;
    const std::optional<TvkDelivery> delivery = readDelivery(tree.body, &drop);
    // Both must agree on whether there is a delivery, and why it was dropped, before either
    // optional is dereferenced.
    if (stream.drop != drop || stream.delivery.has_value() != delivery.has_value()) std::abort();
    if (!delivery) return 0;
    const DeliveredEnvelope& a = stream.delivery->envelope;
    const DeliveredEnvelope& b = delivery->envelope;
    if (stream.delivery->seq != delivery->seq || a.senderDeviceId != b.senderDeviceId ||
        a.senderUserId != b.senderUserId || a.isSystem != b.isSystem || a.clientMsgId != b.clientMsgId ||
        a.conversationId != b.conversationId || a.bytes != b.bytes || a.serverTime != b.serverTime)
        std::abort();
    return 0;
}
