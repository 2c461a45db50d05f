#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "orvel/engine/Export.h"

namespace orvel::engine {

// A reply to a binary message. An empty array means "no handler on the other side".
using BinaryReply = std::function<void(const QByteArray& reply)>;
using BinaryMessageHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

// One end of the channel transport between the application and the host.
class ORVEL_ENGINE_API BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;
    // Sends to the handler registered on the other end; the reply arrives later on the event loop.
    virtual void send(const QString& channel, const QByteArray& message, BinaryReply reply = {}) = 0;
    // Registers (or, with an empty handler, removes) the handler for messages from the other end.
    virtual void setMessageHandler(const QString& channel, BinaryMessageHandler handler) = 0;
};

// The in-process messenger of one engine: two ends, application and host.
// Every delivery and every reply is queued on the event loop, never re-entrant.
class ORVEL_ENGINE_API EngineMessenger : public QObject {
    Q_OBJECT
public:
    explicit EngineMessenger(QObject* parent = nullptr);
    ~EngineMessenger() override;

    BinaryMessenger* appSide();
    BinaryMessenger* hostSide();

private:
    class End;
    std::unique_ptr<End> app_;
    std::unique_ptr<End> host_;
};

}  // namespace orvel::engine
