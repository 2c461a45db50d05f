#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

#include "core/async/Clock.h"
#include "data/net/Wakeup.h"

class QWebSocket;

namespace orvel::data {

// One WebSocket connection as the realtime client uses it: a ready signal, text frames in and out, the
// close code and a close with a code. `closed` is emitted exactly once, after which nothing arrives.
class WebSocketChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Completes when the connection is open; throws std::runtime_error when it fails or closes first.
    virtual QCoro::Task<> ready() = 0;
    virtual void sendText(const QString& text) = 0;
    virtual void close(int code) = 0;
    // The peer's close code, or none when the connection ended without one (failure, abort).
    virtual std::optional<int> closeCode() const = 0;
    // The subprotocol the server chose (empty when none).
    virtual QString protocol() const = 0;
    // The connection failed because the server's certificate was refused: it does not chain to a
    // trusted (pinned) root, or does not name the host.
    virtual bool certificateRefused() const { return false; }

signals:
    void textReceived(const QString& text);
    void binaryReceived(const QByteArray& data);
    void errorOccurred(const QString& message);
    void closed();
};

using WebSocketConnector =
    std::function<std::unique_ptr<WebSocketChannel>(const QUrl& url, const QStringList& subprotocols)>;

// A channel over QWebSocket with a given TLS context and a limit on opening the connection.
// The most a received frame or message may hold; a larger one ends the connection (close code 1009)
// before it is kept in memory.
inline constexpr quint64 kMaxIncomingMessageBytes = 32 * 1024 * 1024;

class QtWebSocketChannel final : public WebSocketChannel {
    Q_OBJECT
public:
    QtWebSocketChannel(const QUrl& url, const QStringList& subprotocols, const QSslConfiguration& tls,
                       qint64 connectTimeoutMs, TimerFactory& timers);
    ~QtWebSocketChannel() override;

    QCoro::Task<> ready() override;
    void sendText(const QString& text) override;
    void close(int code) override;
    std::optional<int> closeCode() const override { return state_->closeCode; }
    QString protocol() const override;
    bool certificateRefused() const override { return state_->certificateRefused; }

private:
    // Shared with a pending ready(), so destroying the channel wakes it instead of leaving it dangling.
    struct State {
        Wakeup wake;
        bool open = false;
        bool ended = false;
        bool failed = false;
        bool peerClosed = false;
        bool certificateRefused = false;
        std::optional<int> closeCode;
        QString failure;
    };
    static QCoro::Task<> waitReady(std::shared_ptr<State> state);
    void finish(std::optional<int> code);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::unique_ptr<QWebSocket> socket_;
    std::unique_ptr<TimerHandle> connectTimer_;
    bool closing_ = false;
};

}  // namespace orvel::data
