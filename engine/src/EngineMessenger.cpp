#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include "orvel/engine/BinaryMessenger.h"

namespace orvel::engine {

class EngineMessenger::End : public BinaryMessenger {
public:
    explicit End(EngineMessenger* owner) : owner_(owner) {}

    void send(const QString& channel, const QByteArray& message, BinaryReply reply) override {
        QPointer<EngineMessenger> guard(owner_);
        End* target = peer_;
        QMetaObject::invokeMethod(
            owner_,
            [guard, target, channel, message, reply = std::move(reply)]() mutable {
                if (!guard) return;
                target->deliver(channel, message, std::move(reply));
            },
            Qt::QueuedConnection);
    }

    void setMessageHandler(const QString& channel, BinaryMessageHandler handler) override {
        if (handler)
            handlers_.insert(channel, std::move(handler));
        else
            handlers_.remove(channel);
    }

    void deliver(const QString& channel, const QByteArray& message, BinaryReply reply) {
        // The reply goes back through the loop too, and at most once.
        QPointer<EngineMessenger> guard(owner_);
        auto answered = std::make_shared<bool>(false);
        BinaryReply queuedReply = [guard, answered, reply = std::move(reply)](const QByteArray& bytes) {
            if (*answered) return;
            *answered = true;
            if (!reply || !guard) return;
            QMetaObject::invokeMethod(
                guard.data(), [guard, reply, bytes]() { if (guard) reply(bytes); }, Qt::QueuedConnection);
        };
        auto it = handlers_.find(channel);
        if (it == handlers_.end()) {
            queuedReply(QByteArray());
            return;
        }
        BinaryMessageHandler handler = it.value();  // a copy: the handler may replace itself
        handler(message, queuedReply);
    }

    EngineMessenger* owner_;
    End* peer_ = nullptr;
    QHash<QString, BinaryMessageHandler> handlers_;
};

EngineMessenger::EngineMessenger(QObject* parent)
    : QObject(parent), app_(std::make_unique<End>(this)), host_(std::make_unique<End>(this)) {
    app_->peer_ = host_.get();
    host_->peer_ = app_.get();
}

EngineMessenger::~EngineMessenger() = default;

BinaryMessenger* EngineMessenger::appSide() { return app_.get(); }
BinaryMessenger* EngineMessenger::hostSide() { return host_.get(); }

}  // namespace orvel::engine
