#include <QHash>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <exception>

#include "orvel/engine/BinaryMessenger.h"

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

namespace orvel::engine {

namespace {

// Runs a handler or reply callback from the loop; an exception must not unwind through Qt.
// Returns false when it threw.
template <class F>
bool runGuarded(const QString& channel, const char* what, F&& f) {
    try {
        f();
        return true;
    } catch (...) {
        qCCritical(lcEngine).noquote() << what << "on channel" << channel << "threw an exception";
        return false;
    }
}

// The reply of one delivered message: sent at most once, and sent empty when every copy of the
// reply callback is gone unanswered, so the sender is never left waiting.
class PendingReply {
public:
    PendingReply(QPointer<QObject> owner, QString channel, BinaryReply reply)
        : owner_(std::move(owner)), channel_(std::move(channel)), reply_(std::move(reply)) {}
    ~PendingReply() { answer(QByteArray()); }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void answer(const QByteArray& bytes) {
        if (answered_) return;
        answered_ = true;
        if (!reply_ || !owner_) return;
        QMetaObject::invokeMethod(
            owner_.data(),
            [owner = owner_, channel = channel_, reply = std::move(reply_), bytes]() {
                if (owner) runGuarded(channel, "a reply callback", [&] { reply(bytes); });
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QObject> owner_;
    QString channel_;
    BinaryReply reply_;
    bool answered_ = false;
};

}  // namespace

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
        // The reply goes back through the loop too, and exactly once.
        auto pending = std::make_shared<PendingReply>(QPointer<QObject>(owner_), channel, std::move(reply));
        auto it = handlers_.find(channel);
        if (it == handlers_.end()) {
            pending->answer(QByteArray());
            return;
        }
        BinaryMessageHandler handler = it.value();  // a copy: the handler may replace itself
        BinaryReply queuedReply = [pending](const QByteArray& bytes) { pending->answer(bytes); };
        if (!runGuarded(channel, "a message handler", [&] { handler(message, std::move(queuedReply)); }))
            pending->answer(QByteArray());  // a handler that threw answers "no handler"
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
