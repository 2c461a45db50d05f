/*
 * Runs one QWebSocket from connecting to its end, turning its signals into a shared state object
 * and the channel's own signals. The constructor wires the handlers, starts the time limit and
 * opens the socket, so a channel is already connecting once it exists. Endings reported by the
 * socket or the timer go through finish, where only the first counts. ready() waits on the state
 * object alone and so does not need the channel to stay alive.
 */
#include "data/tls/WebSocketChannel.h"

#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <stdexcept>

#include "data/tls/WebSocketCloseCode.h"

namespace orvel::data {

QtWebSocketChannel::QtWebSocketChannel(const QUrl& url, const QStringList& subprotocols, const QSslConfiguration& tls,
                                       qint64 connectTimeoutMs, TimerFactory& timers)
    : socket_(std::make_unique<QWebSocket>()) {
    socket_->setSslConfiguration(tls);
    socket_->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
    // Needed besides the frame limit: four frames of 10 MiB each pass that one, but together
    // exceed the 32 MiB allowed for a message.
    socket_->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    connect(socket_.get(), &QWebSocket::connected, this, [this] {
        connectTimer_.reset();
        // Set before the notify, because waitReady tests the flag again when woken.
        state_->open = true;
        state_->wake.notify();
    });
    // Left unignored, so the handshake fails right after.
    connect(socket_.get(), &QWebSocket::sslErrors, this,
            [this](const QList<QSslError>&) { state_->certificateRefused = true; });
    connect(socket_.get(), &QWebSocket::textMessageReceived, this, &WebSocketChannel::textReceived);
    connect(socket_.get(), &QWebSocket::binaryMessageReceived, this, &WebSocketChannel::binaryReceived);
    connect(socket_.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) {
                state_->failed = true;
                state_->failure = socket_->errorString();
                emit errorOccurred(state_->failure);
                // A failure before the connection opened ends it; Qt may not report a disconnect then.
                if (!state_->open) finish(std::nullopt);
            });
    // The peer's close frame starts the closing handshake unless this side started it: its code holds
    // even when a socket error was reported first.
    connect(socket_.get(), &QWebSocket::aboutToClose, this, [this] {
        if (!closing_) state_->peerClosed = true;
    });
    connect(socket_.get(), &QWebSocket::disconnected, this, [this] {
        // An error without a close frame gives no code; a close frame with 4001 followed by a
        // socket error still gives 4001.
        const bool withCode = state_->peerClosed || !state_->failed;
        finish(withCode ? std::optional<int>(closeCodeOf(*socket_)) : std::nullopt);
    });
    connectTimer_ = timers.singleShot(connectTimeoutMs, [this] {
        // The reason is stored before abort(), which may emit disconnected and so reach finish
        // first; the call below then does nothing.
        state_->failed = true;
        state_->failure = QStringLiteral("connection timed out");
        socket_->abort();
        finish(std::nullopt);
    });
    QWebSocketHandshakeOptions options;
    options.setSubprotocols(subprotocols);
    // Comes last, so that handlers and time limit are in place before anything can happen.
    socket_->open(QNetworkRequest(url), options);
}

QtWebSocketChannel::~QtWebSocketChannel() {
    connectTimer_.reset();
    // The handlers capture this, and abort() may emit signals; cutting them off first keeps finish
    // from running during destruction.
    socket_->disconnect(this);
    socket_->abort();
    if (!state_->ended) {
        state_->ended = true;
        state_->failure = QStringLiteral("channel released");
        state_->wake.notify();
    }
}

void QtWebSocketChannel::finish(std::optional<int> code) {
    if (state_->ended) return;
    state_->ended = true;
    connectTimer_.reset();
    state_->closeCode = code;
    state_->wake.notify();
    // Emitted last, so receivers already see the final state and close code.
    emit closed();
}

QCoro::Task<> QtWebSocketChannel::ready() { return waitReady(state_); }

QCoro::Task<> QtWebSocketChannel::waitReady(std::shared_ptr<State> state) {
    // open is tested before ended, so a connection that opened and has since closed still
    // completes ready() without an error.
    while (!state->open) {
        if (state->ended)
            throw std::runtime_error(state->failure.isEmpty() ? "connection closed" : state->failure.toStdString());
        co_await state->wake.wait();
    }
}

void QtWebSocketChannel::sendText(const QString& text) {
    // Text given before the opening or after the end is dropped without notice.
    if (state_->open && !state_->ended) socket_->sendTextMessage(text);
}

void QtWebSocketChannel::close(int code) {
    // Set first, because closing the socket emits aboutToClose, which would otherwise be taken for
    // the peer's close.
    closing_ = true;
    socket_->close(static_cast<QWebSocketProtocol::CloseCode>(code));
}

QString QtWebSocketChannel::protocol() const { return socket_->subprotocol(); }

}  // namespace orvel::data
