#pragma once

#include <concepts>
#include <exception>
#include <stdexcept>
#include <utility>
#include <variant>

namespace orvel {

// The state of an asynchronous provider: loading, a value, or an error.
template <class T>
class AsyncValue {
public:
    AsyncValue() = default;  // loading

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue out;
        out.state_.template emplace<1>(std::move(value));
        return out;
    }
    static AsyncValue error(std::exception_ptr error) {
        AsyncValue out;
        out.state_.template emplace<2>(std::move(error));
        return out;
    }

    bool isLoading() const { return state_.index() == 0; }
    bool hasValue() const { return state_.index() == 1; }
    bool hasError() const { return state_.index() == 2; }

    // The value; rethrows the error, or throws std::logic_error while loading.
    const T& value() const {
        if (hasError()) std::rethrow_exception(std::get<2>(state_));
        if (isLoading()) throw std::logic_error("the asynchronous value is still loading");
        return std::get<1>(state_);
    }
    // The value, or null while loading or after an error.
    const T* valueOrNull() const { return hasValue() ? &std::get<1>(state_) : nullptr; }
    // The error, or null.
    std::exception_ptr error() const { return hasError() ? std::get<2>(state_) : nullptr; }

    friend bool operator==(const AsyncValue& a, const AsyncValue& b) requires std::equality_comparable<T> {
        return a.state_ == b.state_;
    }

private:
    std::variant<std::monostate, T, std::exception_ptr> state_;
};

}  // namespace orvel
