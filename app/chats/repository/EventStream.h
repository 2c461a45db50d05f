/*
 * Hands each published event synchronously to the active listeners, in the order they were added,
 * until close ends the stream and tells them so once. The stream owns the listeners and a
 * Subscription refers to its own weakly, so either may be destroyed first.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace orvel::chats {

// A broadcast stream of events with an end. Listeners added after the end get only the end.
template <class T>
class EventStream {
    struct Listener {
        std::function<void(const T&)> onEvent;
        std::function<void()> onDone;
        bool active = true;
    };

public:
    // Stops listening when destroyed.
    class Subscription {
    public:
        Subscription() = default;
        explicit Subscription(std::weak_ptr<Listener> l) : listener_(std::move(l)) {}
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&&) noexcept = default;
        ~Subscription() { cancel(); }
        void cancel() {
            if (auto l = listener_.lock()) l->active = false;
            listener_.reset();
        }

    private:
        std::weak_ptr<Listener> listener_;
    };

    Subscription listen(std::function<void(const T&)> onEvent, std::function<void()> onDone = {}) {
        auto l = std::make_shared<Listener>(Listener{std::move(onEvent), std::move(onDone)});
        if (closed_) {
            // Runs before listen returns, so the caller has no subscription yet.
            if (l->onDone) l->onDone();
            return {};
        }
        listeners_.push_back(l);
        return Subscription(l);
    }

    // Ignored once the stream has ended.
    void publish(const T& event) {
        if (closed_) return;
        // Iterates over a copy, because a callback may add listeners and reallocate the vector.
        // One added meanwhile misses this event; one cancelled meanwhile is skipped by its flag.
        const auto current = listeners_;
        for (const auto& l : current)
            if (l->active && l->onEvent) l->onEvent(event);
    }

    void close() {
        if (closed_) return;
        // Set before the callbacks run, so a publish or close from within onDone does nothing.
        closed_ = true;
        const auto current = std::exchange(listeners_, {});
        for (const auto& l : current)
            if (l->active && l->onDone) l->onDone();
    }

    bool isClosed() const { return closed_; }

private:
    std::vector<std::shared_ptr<Listener>> listeners_;
    bool closed_ = false;
};

}  // namespace orvel::chats
