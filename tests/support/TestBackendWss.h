#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class QSslServer;
class QSslSocket;
class QWebSocket;
class QWebSocketServer;

namespace orvel::test {

using WsJson = nlohmann::ordered_json;

// One step of a per-connection script of the realtime protocol. Steps run in order; a connection
// whose script has ended stays open and only records frames (unless a step switched it to automatic).
struct WsStep {
    enum class Kind { expect, send, reply, close, hold, delay, abort, automatic };
    Kind kind = Kind::send;
    QString frameType;                               // expect: the client frame type to wait for
    WsJson frame;                                    // send: the frame (its "id" is added when absent)
    std::function<WsJson(const WsJson& last)> make;  // reply: built from the last expected frame
    int code = 1000;                                 // close
    int ms = 0;                                      // delay (real time)
};

namespace ws {
WsStep expect(const QString& frameType);
WsStep send(WsJson frame);
WsStep reply(std::function<WsJson(const WsJson& last)> make);
WsStep welcome(const QString& userId = {});
WsStep deliver(WsJson body);
WsStep ping(WsJson value = WsJson::object());
// Answers the last expected `send` with its client_msg_id; missing devices as {"device_id","user_id"}
// objects or plain strings.
WsStep sendAck(WsJson missingDevices = WsJson::array(), WsJson staleDevices = WsJson::array());
// Answers the last expected frame with an `error` naming its id.
WsStep error(int code, std::optional<int> retryMs = std::nullopt);
WsStep close(int code);
WsStep hold();  // waits for releaseHeld()
WsStep delay(int ms);
WsStep abort();      // drops the TCP connection without a close frame
WsStep automatic();  // from here on the connection behaves as without a script
}  // namespace ws

// What the backend knows of one connection.
struct WsConnectionRecord {
    QString path;
    QString subprotocol;  // the one the server agreed to (empty unless the client asked for it)
    QString deviceId;     // from its hello
    QString userId;
    QList<WsJson> received;  // every client frame, in order
    bool open = true;
    std::optional<int> closeCode;  // the close code the client sent, when it closed

    QList<WsJson> framesOf(const QString& type) const;
};

// The WSS half of the test backend ("tvk.v1.json"). Without a script a connection is automatic: hello
// gets welcome, send gets send_ack (and, in relay mode, becomes deliveries), ack and pong are recorded.
// Relay mode keeps a log per registered device with its own sequence numbers; a hello replays every
// entry after its since_seq.
class TestWssServer : public QObject {
    Q_OBJECT
public:
    explicit TestWssServer(const QSslConfiguration& tls, QObject* parent = nullptr);
    ~TestWssServer() override;

    quint16 port() const;
    // Serves a connection accepted elsewhere, its TLS handshake done and its opening request unread.
    void adopt(QSslSocket* socket);

    // The script of the next connection that opens (scripts are used in the order they were pushed).
    void pushScript(QList<WsStep> steps);
    void releaseHeld();

    int connectionCount() const { return int(records_.size()); }
    const WsConnectionRecord& connection(int index) const { return records_.at(index); }
    void sendFrame(int index, const WsJson& frame);
    void closeConnection(int index, int code);
    void dropConnection(int index);  // no close frame
    void dropAll();
    // A ping control frame on connection `index`, waited for until its pong comes back: by then the
    // client has read every frame the backend sent on it before, and what reading them set off has run.
    // False when the connection ends first.
    bool roundTrip(int index);

    // Relay mode and its directory: hello's access token names the user (the token itself when unknown).
    void setRelay(bool on) { relay_ = on; }
    bool relay() const { return relay_; }
    void setTokenUser(const QString& token, const QString& userId) { tokenUsers_.insert(token, userId); }
    // The server loses every session: open connections are closed with 4001, and from now on a hello
    // whose token was not set (again) with setTokenUser is closed with 4001 too.
    void forgetSessions();
    void addDevice(const QString& userId, const QString& deviceId);
    QStringList devicesOf(const QString& userId) const { return userDevices_.value(userId); }
    // The deliver bodies logged for a device (its seq is the position counting from 1).
    QList<WsJson> deliveries(const QString& deviceId) const;
    // Logs a delivery for a device as if some sender had sent it ("seq" is set here); it goes out at
    // once when the device is connected.
    void logDelivery(const QString& deviceId, WsJson body);
    // While held, relayed sends are delivered but their send_ack waits for releaseSendAcks.
    void holdSendAcks(bool on) { holdAcks_ = on; }
    void releaseSendAcks();
    int heldSendAcks() const { return int(heldAcks_.size()); }
    int ackedSeq(const QString& deviceId) const;
    // How long the backend took to write the device's backlog at its last hello, in ms.
    double backlogWriteMs(const QString& deviceId) const;

signals:
    void frameReceived(int index, const WsJson& frame);
    void connectionOpened(int index);

private:
    struct Live;
    struct RelayDevice {
        QString userId;
        QList<WsJson> log;
        QSet<QString> messageIds;
        int acked = 0;
        int connection = -1;    // the live connection of this device, if any
        qsizetype written = 0;  // entries of the log written to that connection
        bool replaying = false;
        double replayMs = 0;  // the time its last hello's backlog took to write, turns between excluded
    };
    // Writes what the device's log holds past what its connection has, a turn of the event loop at a
    // time, as a relay streams a backlog while its socket drains.
    void replay(const QString& deviceId, int index);
    // A new log entry goes out at once unless a replay is under way (which reaches it in order).
    void writeLatest(RelayDevice& device);
    void onFrame(int index, const QString& text);
    void advance(int index);
    void automaticFrame(int index, const WsJson& frame);
    void relaySend(int index, const WsJson& frame);
    void write(int index, WsJson frame);
    void closeWith(Live& live, int code);
    void onHello(int index, const WsJson& hello);

    QSslServer* listener_;
    QWebSocketServer* server_;
    QHash<quint16, QPointer<QSslSocket>> tlsByPort_;  // accepted, not yet upgraded
    QList<WsConnectionRecord> records_;
    QList<std::shared_ptr<Live>> live_;
    QList<QList<WsStep>> scripts_;
    int releases_ = 0;
    int pings_ = 0;
    bool relay_ = false;
    bool knownTokensOnly_ = false;
    QHash<QString, QString> tokenUsers_;
    QHash<QString, QStringList> userDevices_;
    QHash<QString, RelayDevice> devices_;
    bool holdAcks_ = false;
    QList<std::pair<int, WsJson>> heldAcks_;
};

}  // namespace orvel::test
