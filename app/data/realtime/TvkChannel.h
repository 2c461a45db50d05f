#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// One WebSocket connection as the realtime client uses it: a ready signal, text frames in and out,
// the peer's close code and a close with a code.
class TvkChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Completes when the connection is open; throws when it fails or closes first.
    virtual QCoro::Task<> ready() = 0;
    virtual void sendText(const QString& text) = 0;
    virtual void close(int code) = 0;
    // The peer's close code, or none when the connection ended without one.
    virtual std::optional<int> closeCode() const = 0;

signals:
    void textReceived(const QString& text);
    void binaryReceived(const QByteArray& data);
    void errorOccurred(const QString& message);
    void closed();
};

using TvkConnector = std::function<std::unique_ptr<TvkChannel>(const QUrl& url, const QStringList& subprotocols)>;

}  // namespace orvel
