#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "livekit_ffi.pb.h"

namespace orvel::calls::livekit {

namespace proto = ::livekit::proto;

// LiveKit's client library, opened from the program's folder at its first use and kept for the
// rest of the run (libwebrtc cannot be unloaded). Requests are answered at once; what the library
// does later arrives as events on its own threads: callbacks of an asynchronous request are handed
// to the thread of the context they were asked for, events of a handle (a room, a stream) to the
// listener of that handle on the library's thread. No call of this class waits for the network.
class FfiLibrary {
public:
    // The library of this run, opened on the first call; none when its files are missing or do
    // not load (the reason is logged once).
    static std::shared_ptr<FfiLibrary> shared();
    // The library file the program opens, beside it.
    static QString libraryPath();

    // Sends a request; the reply, or none when the library refused it.
    std::optional<proto::FfiResponse> request(const proto::FfiRequest& request);
    void dropHandle(std::uint64_t handle);
    std::uint64_t nextAsyncId();

    // Hands the callback of `asyncId` to `done` on `context`'s thread; `keep` stays alive until the
    // library called back, whether or not the context still exists (a buffer the library reads).
    // Register before the request goes out.
    void onCallback(std::uint64_t asyncId, QObject* context, std::function<void(const proto::FfiEvent&)> done,
                    std::shared_ptr<const void> keep = {});

    // The callback of `asyncId` as an awaitable, resumed on the application's thread whatever became
    // of the one that asked (it checks that itself).
    class Reply;
    Reply expect(std::uint64_t asyncId);

    // Forgets a callback whose request never went out.
    void forget(std::uint64_t asyncId);
    // Runs `work` on the application's thread.
    void toMainThread(std::function<void()> work);

    // Events of a room or stream handle, on the library's thread; one listener per handle.
    using Listener = std::function<void(const proto::FfiEvent&)>;
    void listen(std::uint64_t handle, Listener listener);
    void unlisten(std::uint64_t handle);

    ~FfiLibrary();

private:
    struct Symbols;
    struct Pending {
        QPointer<QObject> context;
        std::function<void(const proto::FfiEvent&)> done;
        std::shared_ptr<const void> keep;
    };
    explicit FfiLibrary(std::unique_ptr<Symbols> symbols);
    static void onEvent(const std::uint8_t* data, std::size_t size);
    void dispatch(proto::FfiEvent event);

    std::unique_ptr<Symbols> symbols_;
    QObject* main_ = nullptr;  // on the application's thread; takes the library's callbacks there
    std::mutex mutex_;
    std::uint64_t nextAsyncId_ = 1;
    std::unordered_map<std::uint64_t, Pending> pending_;
    std::unordered_map<std::uint64_t, std::shared_ptr<Listener>> listeners_;
};

// What `FfiLibrary::expect` returns: co_await gives the callback's event.
class FfiLibrary::Reply {
public:
    bool await_ready() const noexcept { return state_->event.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { state_->waiter = waiter; }
    proto::FfiEvent await_resume() { return std::move(*state_->event); }

private:
    friend class FfiLibrary;
    struct State {
        std::optional<proto::FfiEvent> event;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// One handle of the library, dropped when the owner goes.
class FfiHandle {
public:
    FfiHandle() = default;
    FfiHandle(std::shared_ptr<FfiLibrary> library, std::uint64_t id) : library_(std::move(library)), id_(id) {}
    FfiHandle(FfiHandle&& other) noexcept : library_(std::move(other.library_)), id_(std::exchange(other.id_, 0)) {}
    FfiHandle& operator=(FfiHandle&& other) noexcept {
        if (this != &other) {
            reset();
            library_ = std::move(other.library_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    FfiHandle(const FfiHandle&) = delete;
    FfiHandle& operator=(const FfiHandle&) = delete;
    ~FfiHandle() { reset(); }

    std::uint64_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    // Forgets the handle without dropping it (the library dropped it already).
    void release() { id_ = 0; }
    void reset() {
        if (id_ != 0 && library_) library_->dropHandle(id_);
        id_ = 0;
    }

private:
    std::shared_ptr<FfiLibrary> library_;
    std::uint64_t id_ = 0;
};

}  // namespace orvel::calls::livekit
