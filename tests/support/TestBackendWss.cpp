/*
 * Runs a scriptable WebSocket server for tests, with an optional relay that keeps a delivery log
 * per device. TLS connections are accepted first and then upgraded; each upgraded one gets an
 * index that addresses both its public record and its private live state. A client frame is
 * recorded, announced by signal and then passed to the step machine, which plays the connection's
 * script or, without one, answers by itself. Outgoing JSON goes through one writer that numbers
 * the frames. In relay mode a send is appended to the logs of its recipients, and a hello ties a
 * device to its connection and streams what the log holds beyond the position it names.
 */
#include "support/TestBackendWss.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include "data/tls/WebSocketCloseCode.h"
#include "support/FakeTime.h"
#include "support/TestBackendHttp.h"

namespace orvel::test {
namespace {

// The type of a frame is its first key other than "id", so {"id":3,"send":{...}} gives "send". The
// ordered JSON type keeps keys as they arrived, which makes "first" well defined. A non-object, or
// an object with nothing but an id, gives an empty string.
QString typeOf(const WsJson& frame) {
    if (!frame.is_object()) return {};
    for (auto it = frame.begin(); it != frame.end(); ++it)
        if (it.key() != "id") return QString::fromStdString(it.key());
    return {};
}

}  // namespace

namespace ws {
WsStep expect(const QString& frameType) {
    WsStep s;
    s.kind = WsStep::Kind::expect;
    s.frameType = frameType;
    return s;
}
WsStep send(WsJson frame) {
    WsStep s;
    s.kind = WsStep::Kind::send;
    s.frame = std::move(frame);
    return s;
}
// `make` is not called here but when the script reaches the step, so the answer can quote a frame
// that arrives long after the script was written.
WsStep reply(std::function<WsJson(const WsJson& last)> make) {
    WsStep s;
    s.kind = WsStep::Kind::reply;
    s.make = std::move(make);
    return s;
}
// An empty user id leaves "user_id" out of the body altogether instead of sending an empty string.
WsStep welcome(const QString& userId) {
    WsJson body = WsJson::object();
    if (!userId.isEmpty()) body["user_id"] = userId.toStdString();
    return send({{"welcome", body}});
}
WsStep deliver(WsJson body) { return send({{"deliver", std::move(body)}}); }
WsStep ping(WsJson value) { return send({{"ping", std::move(value)}}); }
// Needs an expect step earlier in the script: the frame handed to the lambda starts as JSON null,
// and value() throws on anything but an object. The accepted list stays empty here, whatever
// recipients the client named.
WsStep sendAck(WsJson missingDevices, WsJson staleDevices) {
    return reply([missingDevices, staleDevices](const WsJson& last) {
        const WsJson body = last.value("send", WsJson::object());
        return WsJson{{"send_ack",
                       {{"client_msg_id", body.value("client_msg_id", "")},
                        {"accepted", WsJson::array()},
                        {"missing_devices", missingDevices},
                        {"stale_devices", staleDevices}}}};
    });
}
// A frame without an id is referred to as 0. "retry_ms" appears only when a value was given, so a
// client can be tested with and without the hint.
WsStep error(int code, std::optional<int> retryMs) {
    return reply([code, retryMs](const WsJson& last) {
        WsJson body = {{"ref_frame_id", last.value("id", 0)}, {"code", code}};
        if (retryMs) body["retry_ms"] = *retryMs;
        return WsJson{{"error", body}};
    });
}
WsStep close(int code) {
    WsStep s;
    s.kind = WsStep::Kind::close;
    s.code = code;
    return s;
}
WsStep hold() {
    WsStep s;
    s.kind = WsStep::Kind::hold;
    return s;
}
WsStep delay(int ms) {
    WsStep s;
    s.kind = WsStep::Kind::delay;
    s.ms = ms;
    return s;
}
WsStep abort() {
    WsStep s;
    s.kind = WsStep::Kind::abort;
    return s;
}
WsStep automatic() {
    WsStep s;
    s.kind = WsStep::Kind::automatic;
    return s;
}
}  // namespace ws

QList<WsJson> WsConnectionRecord::framesOf(const QString& type) const {
    QList<WsJson> out;
    for (const WsJson& frame : received)
        if (typeOf(frame) == type) out.append(frame);
    return out;
}

// Per-connection state that the step machine keeps between calls. It is held by shared pointer and
// stays in the list after the connection ends, so indexes remain valid; the two guarded pointers
// turn null when their sockets are deleted.
struct TestWssServer::Live {
    QPointer<QWebSocket> socket;
    QPointer<QSslSocket> tls;  // the connection under the socket, for raw close frames
    QList<WsStep> script;
    // Index of the step to run next. A step that has to wait leaves it unchanged, so the next call
    // to advance() tries the same step again.
    qsizetype step = 0;
    bool automatic = true;
    qsizetype consumed = 0;  // received frames before this index are handled
    WsJson lastExpected;
    int serverFrameId = 0;
    // The release count seen when the current hold step was first reached, or -1 when no hold is
    // waiting.
    int holdAt = -1;
    bool delaying = false;
    bool delayDone = false;
    // Set once the automatic welcome is out. Log entries are not written to the connection before
    // that, so no delivery overtakes the welcome.
    bool welcomed = false;
};

// The WebSocket server never listens itself. The listener does the accepting and the TLS part, and
// the upgraded connection comes back through newConnection.
TestWssServer::TestWssServer(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent),
      listener_(new QSslServer(this)),
      server_(new QWebSocketServer(QStringLiteral("orvel-test"), QWebSocketServer::SecureMode, this)) {
    listener_->setSslConfiguration(tls);
    server_->setSslConfiguration(tls);
    server_->setSupportedSubprotocols({QStringLiteral("tvk.v1.json")});
    // The TLS connections are accepted here and handed over, so each one can also carry a raw frame.
    connect(listener_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (auto* connection = qobject_cast<QSslSocket*>(listener_->nextPendingConnection())) {
            // Stored before the handover, because the newConnection handler looks the TLS socket
            // up by the peer's port, the one value both sockets share.
            tlsByPort_.insert(connection->peerPort(), connection);
            server_->handleConnection(connection);
        }
    });
    connect(server_, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = server_->nextPendingConnection()) {
            socket->setParent(this);
            // Taken before the append, so it is the position the new record gets. The record and
            // live lists grow together and never shrink, hence one index serves both for the life
            // of the server.
            const int index = int(records_.size());
            WsConnectionRecord record;
            record.path = socket->requestUrl().path();
            record.subprotocol = socket->subprotocol();
            records_.append(record);
            auto live = std::make_shared<Live>();
            live->socket = socket;
            live->tls = tlsByPort_.take(socket->peerPort());
            // Scripts are used up first in, first out. A connection that finds none left keeps the
            // default automatic behaviour.
            if (!scripts_.isEmpty()) {
                live->script = scripts_.takeFirst();
                live->automatic = false;
            }
            live_.append(live);
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, index](const QString& message) { onFrame(index, message); });
            connect(socket, &QWebSocket::disconnected, this, [this, index, socket] {
                records_[index].open = false;
                records_[index].closeCode = data::closeCodeOf(*socket);
                // Only a device still tied to this connection is detached. If it has already said
                // hello on a newer one, its index differs and it stays attached there.
                for (RelayDevice& device : devices_)
                    if (device.connection == index) device.connection = -1;
                // Deletion is deferred because this runs inside a signal of the very socket being
                // deleted.
                socket->deleteLater();
            });
            // Listeners hear of the connection before its script starts; the advance() that
            // follows lets a script open with a send, without waiting for a client frame.
            emit connectionOpened(index);
            advance(index);
        }
    });
    // Port 0 lets the system pick a free port, which port() then reports, so parallel test runs do
    // not collide.
    if (!listener_->listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("test WSS server cannot listen");
}

TestWssServer::~TestWssServer() = default;

quint16 TestWssServer::port() const { return listener_->serverPort(); }

// Takes the same route as a connection of the listener: the port entry has to exist before the
// handover, or raw close frames would have no TLS socket to go to.
void TestWssServer::adopt(QSslSocket* socket) {
    socket->setParent(listener_);
    tlsByPort_.insert(socket->peerPort(), socket);
    server_->handleConnection(socket);
}

void TestWssServer::pushScript(QList<WsStep> steps) { scripts_.append(std::move(steps)); }

// Each hold compares the count with the one it stored. A hold reached at count 0 passes once the
// count is 1; a second hold right behind it then stores 1 and waits for the next call. So one
// release frees at most one hold per connection, and a release before the hold is reached does not
// count.
void TestWssServer::releaseHeld() {
    ++releases_;
    for (int i = 0; i < live_.size(); ++i) advance(i);
}

void TestWssServer::sendFrame(int index, const WsJson& frame) { write(index, frame); }

void TestWssServer::closeConnection(int index, int code) {
    if (live_.value(index)) closeWith(*live_[index], code);
}

void TestWssServer::closeWith(Live& live, int code) {
    if (!live.socket) return;
    if (code >= QWebSocketProtocol::CloseCodeNormal && code <= QWebSocketProtocol::CloseCodeBadOperation) {
        live.socket->close(static_cast<QWebSocketProtocol::CloseCode>(code));
        return;
    }
    // Qt's close takes only the codes its enumeration declares: others go as a raw close frame,
    // and the peer's answering close ends the connection.
    if (!live.tls) return;
    // 0x88 marks a final close frame, 2 is the payload length, and the code follows with its high
    // byte first: 4001 is 0x0FA1, sent as 0x0F 0xA1. Frames from a server are not masked, so these
    // four bytes are complete.
    const char frame[] = {char(0x88), 2, char((code >> 8) & 0xff), char(code & 0xff)};
    live.tls->write(frame, sizeof frame);
}

// value() yields a null pointer for an index out of range, so an unknown connection is ignored, as
// is one whose socket is gone.
void TestWssServer::dropConnection(int index) {
    if (QWebSocket* socket = live_.value(index) ? live_[index]->socket.data() : nullptr) socket->abort();
}

void TestWssServer::dropAll() {
    for (int i = 0; i < live_.size(); ++i) dropConnection(i);
}

bool TestWssServer::roundTrip(int index) {
    QWebSocket* socket = live_.value(index) ? live_[index]->socket.data() : nullptr;
    if (!socket) return false;
    // Each ping carries a new number, so a late pong for an earlier ping is not mistaken for the
    // answer to this one.
    const QByteArray payload = QByteArray::number(++pings_);
    bool answered = false;
    const QMetaObject::Connection pong = connect(socket, &QWebSocket::pong, this, [&](quint64, const QByteArray& got) {
        if (got == payload) answered = true;
    });
    socket->ping(payload);
    spinUntil([&] { return answered || !records_[index].open; });
    // The handler refers to local variables of this call, so it has to be detached before they go
    // out of scope.
    disconnect(pong);
    drainEvents();
    return answered;
}

// Tokens are cleared before the connections are closed, so a client that reconnects with its old
// token is refused until setTokenUser names it again. The switch to known tokens only is not
// undone later.
void TestWssServer::forgetSessions() {
    knownTokensOnly_ = true;
    tokenUsers_.clear();
    for (int i = 0; i < live_.size(); ++i) closeConnection(i, 4001);
}

// May be repeated for the same pair: the device keeps its log and the user's list gains no second
// entry. onHello relies on this, as it registers the device at every relay hello.
void TestWssServer::addDevice(const QString& userId, const QString& deviceId) {
    RelayDevice& device = devices_[deviceId];
    device.userId = userId;
    QStringList& list = userDevices_[userId];
    if (!list.contains(deviceId)) list.append(deviceId);
}

QList<WsJson> TestWssServer::deliveries(const QString& deviceId) const { return devices_.value(deviceId).log; }

// "seq" is the log size before the append plus one, so the first entry gets 1 and entry n sits at
// index n - 1. An unknown device id creates a device without a user, whose log waits for a hello.
void TestWssServer::logDelivery(const QString& deviceId, WsJson body) {
    RelayDevice& device = devices_[deviceId];
    body["seq"] = device.log.size() + 1;
    device.log.append(body);
    writeLatest(device);
}

// `written` counts the entries already sent, so the loop sends whatever is outstanding, not just
// the newest. During a replay it must keep out, or a new entry would overtake the older ones still
// queued.
void TestWssServer::writeLatest(RelayDevice& device) {
    if (device.connection < 0 || !live_[device.connection]->welcomed || device.replaying) return;
    for (; device.written < device.log.size(); ++device.written)
        write(device.connection, {{"deliver", device.log[device.written]}});
}

// The list is emptied before the first write, so an ack held from then on lands in a fresh list.
// Acks for closed connections are dropped by write().
void TestWssServer::releaseSendAcks() {
    for (auto& [index, ack] : std::exchange(heldAcks_, {})) write(index, ack);
}

int TestWssServer::ackedSeq(const QString& deviceId) const { return devices_.value(deviceId).acked; }

void TestWssServer::write(int index, WsJson frame) {
    Live& live = *live_[index];
    if (!live.socket) return;
    if (frame.is_object() && !frame.contains("id")) {
        // An ordered object appends new keys at the end, so a new object is built to put "id"
        // first. Numbers count from 1 per connection; a frame that brings its own id does not use
        // one up.
        WsJson withId = {{"id", ++live.serverFrameId}};
        for (auto it = frame.begin(); it != frame.end(); ++it) withId[it.key()] = it.value();
        frame = std::move(withId);
    }
    live.socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

void TestWssServer::onFrame(int index, const QString& message) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which
    // becomes a JSON string, so tests can still find it in the record.
    WsJson frame = WsJson::parse(message.toStdString(), nullptr, false);
    if (frame.is_discarded()) frame = WsJson(message.toStdString());  // kept as the raw text
    WsConnectionRecord& record = records_[index];
    // Done for scripted connections too, and before the signal, so listeners already see the
    // device and user of the hello they are told about.
    if (typeOf(frame) == QLatin1String("hello")) {
        const WsJson& hello = frame["hello"];
        record.deviceId = jsonText(hello, "device_id");
        const QString token = jsonText(hello, "access_token");
        record.userId = tokenUsers_.value(token, token);
    }
    // Has to come before advance(), which looks for frames only in this list.
    record.received.append(frame);
    emit frameReceived(index, frame);
    advance(index);
}

// Called whenever something may have changed: a connection opened, a frame came, a hold was
// released or a delay ran out. It runs as many steps as it can and returns at the first that has
// to wait.
void TestWssServer::advance(int index) {
    Live& live = *live_[index];
    const QList<WsJson>& received = records_[index].received;
    while (!live.automatic && live.step < live.script.size()) {
        const WsStep& step = live.script[live.step];
        switch (step.kind) {
            case WsStep::Kind::expect: {
                qsizetype found = -1;
                for (qsizetype i = live.consumed; i < received.size() && found < 0; ++i)
                    if (typeOf(received[i]) == step.frameType) found = i;
                if (found < 0) return;
                live.lastExpected = received[found];
                // Frames passed over on the way count as handled. With hello, ack, send received
                // and the hello consumed, expecting "send" finds index 2 and sets this to 3, so a
                // later step cannot match that ack.
                live.consumed = found + 1;
                break;
            }
            case WsStep::Kind::send:
                write(index, step.frame);
                break;
            case WsStep::Kind::reply:
                write(index, step.make(live.lastExpected));
                break;
            case WsStep::Kind::close:
                // This case returns without reaching the increment below the switch, so the step
                // moves on here; otherwise the next call would close again.
                ++live.step;
                closeWith(live, step.code);
                return;
            case WsStep::Kind::hold:
                if (live.holdAt < 0) live.holdAt = releases_;
                if (live.holdAt == releases_) return;
                live.holdAt = -1;
                break;
            case WsStep::Kind::delay:
                // The first visit starts the timer. Frames arriving meanwhile call advance() too
                // and stop at the check below, until the timer has set its flag. Both flags are
                // then reset for the next delay step.
                if (!live.delaying) {
                    live.delaying = true;
                    QTimer::singleShot(step.ms, this, [this, index] {
                        live_[index]->delayDone = true;
                        advance(index);
                    });
                    return;
                }
                if (!live.delayDone) return;
                live.delaying = live.delayDone = false;
                break;
            case WsStep::Kind::abort:
                ++live.step;
                if (live.socket) live.socket->abort();
                return;
            case WsStep::Kind::automatic:
                live.automatic = true;
                break;
        }
        ++live.step;
    }
    if (!live.automatic) return;
    // After a switch to automatic in mid-script, frames that came in but were not consumed by an
    // expect step are answered now, in order.
    while (live.consumed < received.size()) {
        const WsJson frame = received[live.consumed++];
        automaticFrame(index, frame);
    }
}

// Frames of other types get no answer and stay only in the record.
void TestWssServer::automaticFrame(int index, const WsJson& frame) {
    const QString type = typeOf(frame);
    if (type == QLatin1String("hello")) {
        onHello(index, frame["hello"]);
    } else if (type == QLatin1String("send")) {
        if (relay_) {
            relaySend(index, frame);
            return;
        }
        // Outside relay mode every recipient given as an object counts as accepted, whether or not
        // such a device was registered.
        WsJson accepted = WsJson::array();
        for (const WsJson& r : frame["send"].value("recipients", WsJson::array()))
            if (r.is_object()) accepted.push_back(r.value("device_id", ""));
        write(index, {{"send_ack",
                       {{"client_msg_id", frame["send"].value("client_msg_id", "")},
                        {"accepted", accepted},
                        {"missing_devices", WsJson::array()},
                        {"stale_devices", WsJson::array()}}}});
    } else if (type == QLatin1String("ack")) {
        const QString device = records_[index].deviceId;
        // Acks from unregistered devices are ignored, since indexing would create an entry. The
        // latest value replaces the earlier one, even if it is lower.
        if (devices_.contains(device)) devices_[device].acked = frame["ack"].value("up_to_seq", 0);
    }
}

void TestWssServer::onHello(int index, const WsJson& hello) {
    const WsConnectionRecord& record = records_[index];
    if (knownTokensOnly_ && !tokenUsers_.contains(jsonText(hello, "access_token"))) {
        closeConnection(index, 4001);
        return;
    }
    // The welcome goes out before the device is attached and its backlog started, so it is the
    // first frame the client gets in answer.
    write(index, {{"welcome", {{"user_id", record.userId.toStdString()}}}});
    live_[index]->welcomed = true;
    if (!relay_ || record.deviceId.isEmpty()) return;
    addDevice(record.userId, record.deviceId);
    RelayDevice& device = devices_[record.deviceId];
    device.connection = index;
    const int since =
        hello.is_object() && hello.value("since_seq", WsJson()).is_number_integer() ? hello["since_seq"].get<int>() : 0;
    // Entry n is at index n - 1, so since_seq is also the index of the first entry to send. With 5
    // entries, 3 starts at seq 4, 9 is cut to 5 and sends nothing, and a negative value sends all.
    device.written = std::min(qsizetype(std::max(0, since)), device.log.size());
    device.replayMs = 0;
    device.replaying = true;
    replay(record.deviceId, index);
}

void TestWssServer::replay(const QString& deviceId, int index) {
    constexpr qsizetype kFramesPerTurn = 256;
    // Looked up anew each turn, because a reference into the hash may not survive insertions made
    // between turns.
    auto it = devices_.find(deviceId);
    if (it == devices_.end()) return;
    RelayDevice& device = *it;
    // A closed connection ends its replay; a newer hello has started its own.
    if (device.connection != index || !live_[index]->socket) return;
    QElapsedTimer writing;
    writing.start();
    // At most 256 entries go out per turn: a backlog of 600 stops at 256, 512 and 600. The log
    // size is read again each turn, so entries logged meanwhile are included.
    const qsizetype end = std::min(device.log.size(), device.written + kFramesPerTurn);
    for (; device.written < end; ++device.written) write(index, {{"deliver", device.log[device.written]}});
    device.replayMs += double(writing.nsecsElapsed()) / 1e6;
    if (device.written < device.log.size())
        QTimer::singleShot(0, this, [this, deviceId, index] { replay(deviceId, index); });
    else
        device.replaying = false;
}

double TestWssServer::backlogWriteMs(const QString& deviceId) const { return devices_.value(deviceId).replayMs; }

void TestWssServer::relaySend(int index, const WsJson& frame) {
    const WsJson& body = frame["send"];
    const WsConnectionRecord& sender = records_[index];
    const QString messageId = jsonText(body, "client_msg_id");
    WsJson accepted = WsJson::array();
    QSet<QString> listed;
    // The sender's own user comes first, so the sender's other devices are also checked for being
    // left out.
    QStringList users{sender.userId};
    for (const WsJson& r : body.value("recipients", WsJson::array())) {
        const QString deviceId = jsonText(r, "device_id");
        const QString userId = jsonText(r, "user_id");
        listed.insert(deviceId);
        if (!users.contains(userId)) users.append(userId);
        auto it = devices_.find(deviceId);
        if (it == devices_.end() || it->userId != userId) continue;
        accepted.push_back(deviceId.toStdString());
        // A repeated message id is still reported as accepted but not logged again, so a client
        // may resend after losing an ack without causing a second delivery.
        if (it->messageIds.contains(messageId)) continue;
        it->messageIds.insert(messageId);
        WsJson deliver = {
            {"seq", it->log.size() + 1},
            {"from", {{"user_id", sender.userId.toStdString()}, {"device_id", sender.deviceId.toStdString()}}},
            {"conversation_id", body.value("conversation_id", "")},
            {"kind", body.value("kind", "direct")},
            {"client_msg_id", messageId.toStdString()},
            {"ciphertext", r.value("ciphertext", "")},
            {"server_ts", QDateTime::currentMSecsSinceEpoch()},
            {"priority", body.value("priority", "normal")}};
        it->log.append(deliver);
        writeLatest(*it);
    }
    // Lists the known devices of the users involved that the send left out, except the sending
    // one. If A sends from a1 to b1 while a2 and b2 exist, a2 and b2 are missing. A listed device
    // that was not accepted does not appear here.
    WsJson missing = WsJson::array();
    for (const QString& user : users)
        for (const QString& deviceId : userDevices_.value(user))
            if (!listed.contains(deviceId) && deviceId != sender.deviceId)
                missing.push_back({{"device_id", deviceId.toStdString()}, {"user_id", user.toStdString()}});
    WsJson ack = {{"send_ack",
                   {{"client_msg_id", messageId.toStdString()},
                    {"accepted", accepted},
                    {"missing_devices", missing},
                    {"stale_devices", WsJson::array()}}}};
    // By now the deliveries are logged and written where possible; holding delays only the
    // sender's ack.
    if (holdAcks_)
        heldAcks_.append(std::pair{index, std::move(ack)});
    else
        write(index, ack);
}

}  // namespace orvel::test
