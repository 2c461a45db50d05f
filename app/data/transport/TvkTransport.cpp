/*
 * Delivers one packet of a direct chat to the peer's devices and the sender's other devices over
 * the realtime client. sendDirect collects the addresses through devicesOfUser, sends a frame, and
 * lets each ack decide who the next frame goes to, until no unreached address is named or the
 * frame limit is met. What the acks reveal about devices ends up in deviceCache_, which
 * devicesOfUser reads before it asks the directory, so a later send starts from the corrected
 * list.
 */
#include "data/transport/TvkTransport.h"

#include <stdexcept>

#include "data/net/ApiException.h"

namespace orvel::data {
namespace {

// QString holds UTF-16; toStdString converts it to UTF-8, the encoding of JSON text.
std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

TvkTransport::TvkTransport(bool devMode, std::shared_ptr<TvkClient> client, QString ownUserId, QString ownDeviceId,
                           std::shared_ptr<DeviceDirectory> directory)
    : devMode_(devMode),
      client_(std::move(client)),
      ownUserId_(std::move(ownUserId)),
      ownDeviceId_(std::move(ownDeviceId)),
      directory_(std::move(directory)) {}

bool TvkTransport::isAvailable() const { return client_ && client_->connected(); }

bool TvkTransport::isSecure() const {
    return client_ && client_->url().scheme() == QLatin1String("wss") && client_->pinned();
}

QCoro::Task<QStringList> TvkTransport::devicesOfUser(QString userId) {
    auto cached = deviceCache_.constFind(userId);
    // An empty cached list counts as a miss. sendDirect stores one when it reached no current
    // device of the peer, and the next send then asks the directory again.
    if (cached != deviceCache_.constEnd() && !cached->isEmpty()) co_return *cached;
    try {
        QStringList devices = co_await directory_->devices(userId);
        // The own devices are kept from the first answer on (the server names any it misses), so a
        // run of receipts costs no lookup each.
        if (userId == ownUserId_ && !devices.isEmpty()) deviceCache_.insert(userId, devices);
        co_return devices;
    } catch (const ApiException&) {
        throw TransportUnavailable(QStringLiteral("devices"));
    }
}

namespace {

// One envelope costs at most this many send frames.
constexpr int kMaxSendFrames = 5;

}  // namespace

QCoro::Task<SendAck> TvkTransport::sendTo(const OutboundEnvelope& envelope, const QString& ciphertext,
                                          const DeviceAddressSet& recipients) {
    // The references point into sendDirect's coroutine frame, which stays alive while it awaits
    // this task.
    co_return co_await client_->sendAndAwaitAck(buildSendBody(envelope, ciphertext, recipients));
}

QCoro::Task<> TvkTransport::sendDirect(OutboundEnvelope envelope) {
    const QStringList parts = envelope.conversationId.split(QLatin1Char(':'));
    if (parts.size() != 3 || parts[0] != QLatin1String("dm"))
        throw std::invalid_argument("Пока только личные чаты TVK");
    if (parts[1] != ownUserId_ && parts[2] != ownUserId_)
        throw std::invalid_argument("Личный чат TVK без вашего участия");
    // With own user b, dm:a:b gives peer a, and dm:b:b, a chat with oneself, gives b.
    const QString peer = parts[1] == ownUserId_ ? parts[2] : parts[1];
    const QString ciphertext = QString::fromLatin1(envelope.packet.toBase64());

    DeviceAddressSet recipients;
    const QStringList peerDevices = co_await devicesOfUser(peer);
    for (const QString& device : peerDevices) recipients.insert({device, peer});
    // In a chat with oneself the peer's list is already the own list, so a second lookup would add
    // nothing.
    if (peer != ownUserId_) {
        const QStringList ownDevices = co_await devicesOfUser(ownUserId_);
        for (const QString& device : ownDevices)
            if (device != ownDeviceId_) recipients.insert({device, ownUserId_});
    }
    // With no known device the frame goes to the placeholder, and settle takes the real addresses
    // from the missing devices of its ack.
    if (recipients.isEmpty()) recipients.insert({QString::fromLatin1(kPlaceholderDeviceId), peer});

    // The devices the server took have the message: later frames go to the missing devices and to
    // stale peer devices readdressed to the own user, never again to a device that has it.
    DeviceAddressSet reached;
    // Stale devices are readdressed in the rounds that a missing device started.
    const auto settle = [&](const DeviceAddressSet& sent, const SendAck& answer, bool resend) {
        DeviceAddressSet next;
        // The placeholder stays out of reached, so it cannot get into the cache below.
        for (const DeviceAddress& a : sent)
            if (a.deviceId != QLatin1String(kPlaceholderDeviceId)) reached.insert(a);
        for (const QString& stale : resend ? answer.staleDevices : QStringList()) {
            // Example: device d was addressed as the peer's and comes back stale, so {d, peer}
            // leaves reached and {d, own user} joins the next frame. A stale id that was not
            // reached as the peer's is passed over.
            if (!reached.remove({stale, peer})) continue;
            if (!reached.contains({stale, ownUserId_})) next.insert({stale, ownUserId_});
        }
        for (const DeviceAddress& m : answer.missingDevices) {
            // A missing device without a user id is taken as the peer's.
            const DeviceAddress address{m.deviceId, m.userId.isEmpty() ? peer : m.userId};
            if (!reached.contains(address)) next.insert(address);
        }
        return next;
    };
    SendAck ack = co_await sendTo(envelope, ciphertext, recipients);
    DeviceAddressSet next = settle(recipients, ack, false);
    // The send above was the first frame, so the loop adds at most four. It ends early once an ack
    // names no address that is still unreached.
    for (int frame = 1; frame < kMaxSendFrames && !next.isEmpty(); ++frame) {
        ack = co_await sendTo(envelope, ciphertext, next);
        next = settle(next, ack, true);
    }
    recipients = std::move(reached);

    QStringList cached;
    // Peer devices that the last ack calls stale are left out, and the insert below replaces the
    // peer's old entry as a whole.
    for (const DeviceAddress& a : recipients)
        if (a.userId == peer && !ack.staleDevices.contains(a.deviceId)) cached << a.deviceId;
    deviceCache_.insert(peer, cached);
    // The own list is extended here but not started: an entry holding just the reached devices
    // would pass for the directory's full answer and suppress the lookup.
    if (peer != ownUserId_ && deviceCache_.contains(ownUserId_)) {
        QStringList& own = deviceCache_[ownUserId_];
        for (const DeviceAddress& a : recipients)
            if (a.userId == ownUserId_ && !own.contains(a.deviceId)) own << a.deviceId;
    }
}

TvkJson buildSendBody(const OutboundEnvelope& envelope, const QString& ciphertext, const DeviceAddressSet& recipients) {
    TvkJson body = TvkJson::object();
    // Each frame of one sendDirect is built from the same envelope and so repeats this id.
    body["client_msg_id"] = utf8(envelope.clientMsgId);
    body["conversation_id"] = utf8(envelope.conversationId);
    body["kind"] = "direct";
    body["priority"] = utf8(envelope.priority);
    if (!envelope.mediaRefs.isEmpty()) {
        TvkJson refs = TvkJson::array();
        for (const QString& ref : envelope.mediaRefs) refs.push_back(utf8(ref));
        body["media_refs"] = std::move(refs);
    }
    // An unset value and a JSON null are treated alike: the key is left out.
    if (envelope.privateOptions && !envelope.privateOptions->is_null()) body["private"] = *envelope.privateOptions;
    TvkJson list = TvkJson::array();
    const std::string cipher = utf8(ciphertext);
    for (const DeviceAddress& a : recipients) {
        TvkJson entry = TvkJson::object();
        entry["user_id"] = utf8(a.userId);
        entry["device_id"] = utf8(a.deviceId);
        entry["ciphertext"] = cipher;
        entry["type"] = "olm";
        list.push_back(std::move(entry));
    }
    body["recipients"] = std::move(list);
    return body;
}

}  // namespace orvel::data
