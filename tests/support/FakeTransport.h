#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "data/realtime/TvkErrors.h"
#include "data/transport/PacketTransport.h"

namespace orvel::test {

// A transport the test steers: it takes packets, refuses them as offline, or holds them until
// released; it fails the messages the test names (or all of them) with the error given. Every
// envelope it was given is recorded, and every one it took.
class FakeTransport : public data::PacketTransport {
public:
    enum class Mode { accept, offline, hold };

    FakeTransport() = default;
    FakeTransport(bool available, bool secure) : available(available), secure(secure) {}

    QCoro::Task<> send(data::OutboundEnvelope envelope) override {
        given.append(envelope);
        if (mode == Mode::offline) throw data::TransportUnavailable(QStringLiteral("offline"));
        if (mode == Mode::hold) {
            Held held{this};  // named (GCC 12: core/async/Spawn.cpp)
            co_await held;
        }
        if (auto it = failures.find(envelope.clientMsgId); it != failures.end()) std::rethrow_exception(*it);
        if (failAll) std::rethrow_exception(failAll);
        taken.append(envelope);
    }
    bool isAvailable() const override {
        if (onAvailabilityRead) std::exchange(onAvailabilityRead, nullptr)();
        return available;
    }
    bool isSecure() const override { return secure; }

    // Lets every held send go on.
    void release() {
        for (auto h : std::exchange(held_, {})) h.resume();
    }
    int heldCount() const { return int(held_.size()); }
    QStringList givenIds() const {
        QStringList out;
        for (const auto& e : given) out << e.clientMsgId;
        return out;
    }

    Mode mode = Mode::accept;
    bool available = true;
    bool secure = true;
    QHash<QString, std::exception_ptr> failures;
    std::exception_ptr failAll;
    // Runs once, the next time the availability is read.
    mutable std::function<void()> onAvailabilityRead;
    QList<data::OutboundEnvelope> given;
    QList<data::OutboundEnvelope> taken;

private:
    struct Held {
        FakeTransport* owner;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { owner->held_.push_back(h); }
        void await_resume() const noexcept {}
    };
    std::vector<std::coroutine_handle<>> held_;
};

}  // namespace orvel::test
