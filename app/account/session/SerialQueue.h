#pragma once

#include <coroutine>
#include <deque>
#include <utility>

namespace orvel::account {

// Lets asynchronous steps run one at a time, in the order they asked: `co_await queue.turn()` waits
// for the turn, and the returned guard ends it. Single-threaded (the UI event loop).
class SerialQueue {
public:
    class Turn {
    public:
        explicit Turn(SerialQueue* queue) : queue_(queue) {}
        Turn(Turn&& other) noexcept : queue_(std::exchange(other.queue_, nullptr)) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (queue_) queue_->pass();
        }

    private:
        SerialQueue* queue_;
    };

    struct Awaiter {
        SerialQueue& queue;
        bool await_ready() {
            if (queue.busy_) return false;
            queue.busy_ = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { queue.waiting_.push_back(handle); }
        Turn await_resume() { return Turn(&queue); }
    };

    Awaiter turn() { return Awaiter{*this}; }
    bool busy() const { return busy_; }

private:
    // Hands the turn to the next waiter (which stays busy), or frees the queue.
    void pass() {
        if (waiting_.empty()) {
            busy_ = false;
            return;
        }
        std::coroutine_handle<> next = waiting_.front();
        waiting_.pop_front();
        next.resume();
    }

    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
};

}  // namespace orvel::account
