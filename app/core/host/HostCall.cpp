/*
 * Turns the callback style of invokeMethod into one awaitable result. The value callback, the
 * error callback and the optional timer all end in CallState::finish, where the first to arrive
 * fixes the reply and later ones are ignored. The coroutine then resumes with that reply.
 */
#include "core/host/HostCall.h"

#include <coroutine>
#include <memory>

#include "core/async/Clock.h"

namespace orvel {

namespace {

struct CallState {
    bool done = false;
    HostReply reply;
    std::coroutine_handle<> waiter;
    std::unique_ptr<TimerHandle> timer;

    void finish(HostReply result) {
        if (done) return;
        done = true;
        reply = std::move(result);
        if (timer) timer->cancel();
        // The handle is taken out before resuming, so it is used once. It is null when the answer
        // came before the coroutine suspended.
        if (auto h = std::exchange(waiter, {})) h.resume();
    }
};

struct CallAwaiter {
    std::shared_ptr<CallState> state;
    // True when the host answered during invokeMethod itself; the coroutine then goes on without
    // suspending, as no later call would wake it.
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    HostReply await_resume() const { return state->reply; }
};

HostReply classify(std::exception_ptr error) {
    HostReply reply;
    reply.error = error;
    try {
        // Rethrowing is how the type behind an exception_ptr is found out. A missing handler drops
        // its error, as it counts as an ordinary outcome.
        std::rethrow_exception(error);
    } catch (const engine::MissingPluginException&) {
        reply.kind = HostReply::Kind::Missing;
        reply.error = nullptr;
    } catch (const engine::PlatformException&) {
        reply.kind = HostReply::Kind::PlatformError;
    } catch (...) {
        reply.kind = HostReply::Kind::Failure;
    }
    return reply;
}

}  // namespace

std::optional<engine::EncodableValue> HostReply::valueOrNone() const {
    switch (kind) {
        case Kind::Value:
            return value;
        case Kind::Missing:
        case Kind::PlatformError:
        case Kind::Timeout:
            return std::nullopt;
        case Kind::Failure:
            std::rethrow_exception(error);
    }
    return std::nullopt;
}

QCoro::Task<HostReply> callHost(engine::MethodChannel& channel, const QString& method, engine::EncodableValue arguments,
                                TimerFactory* timers, qint64 timeoutMs) {
    auto state = std::make_shared<CallState>();
    if (timers && timeoutMs > 0) {
        // The state owns the timer, so a strong pointer in the timer's callback could make the two
        // keep each other alive. The timer is started before the call so that an immediate answer
        // can cancel it.
        std::weak_ptr<CallState> weak = state;
        state->timer = timers->singleShot(timeoutMs, [weak]() {
            if (auto s = weak.lock()) s->finish(HostReply{HostReply::Kind::Timeout, {}, nullptr});
        });
    }
    channel.invokeMethod(
        method, arguments,
        [state](const engine::EncodableValue& value) {
            state->finish(HostReply{HostReply::Kind::Value, value, nullptr});
        },
        [state](std::exception_ptr error) { state->finish(classify(error)); });
    // A named awaiter (GCC 12: core/async/Spawn.cpp).
    CallAwaiter awaiter{state};
    co_return co_await awaiter;
}

}  // namespace orvel
