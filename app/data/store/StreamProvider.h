#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/providers/Providers.h"

namespace orvel::data {

// Where a stream provider's body sends its values. Inert once the build it belongs to has ended.
template <class T>
class StreamSink {
public:
    void data(T value) const { push(AsyncValue<T>::data(std::move(value))); }
    void error(std::exception_ptr error) const { push(AsyncValue<T>::error(std::move(error))); }

private:
    template <class>
    friend class StreamElement;
    struct Target {
        std::function<void(AsyncValue<T>)> push;
    };
    explicit StreamSink(std::weak_ptr<Target> target) : target_(std::move(target)) {}
    void push(AsyncValue<T> value) const {
        if (auto t = target_.lock()) t->push(std::move(value));
    }
    std::weak_ptr<Target> target_;
};

// The body of a stream provider: starts listening, sends into the sink, and returns what keeps the
// listening alive; that is released when the build ends (rebuild, auto-dispose, end of the container).
template <class T>
using StreamBody = std::function<std::shared_ptr<void>(Ref&, StreamSink<T>)>;

template <class T>
class StreamElement final : public orvel::detail::ValueElement<AsyncValue<T>> {
public:
    StreamElement(orvel::detail::ContainerCore& core, orvel::detail::DefinitionPtr identity,
                  orvel::detail::DefinitionPtr source, const StreamBody<T>& body)
        : orvel::detail::ValueElement<AsyncValue<T>>(core, std::move(identity), std::move(source)), body_(body) {}

protected:
    // Loading until the first value, unless the body sends one at once.
    AsyncValue<T> compute(Ref& ref) override {
        settled_.reset();
        computing_ = true;
        auto target = std::make_shared<typename StreamSink<T>::Target>();
        target->push = [this](AsyncValue<T> value) {
            if (computing_) {
                settled_ = std::move(value);
                return;
            }
            try {
                this->replaceValue(std::move(value));
            } catch (...) {
                orvel::detail::ContainerCore::reportFailure(this->name(), std::current_exception());
            }
        };
        std::shared_ptr<void> keep;
        try {
            keep = body_(ref, StreamSink<T>(target));
        } catch (...) {
            computing_ = false;
            return AsyncValue<T>::error(std::current_exception());
        }
        computing_ = false;
        ref.onDispose([target, keep]() mutable {
            target->push = [](AsyncValue<T>) {};
            keep.reset();
        });
        if (settled_) return std::move(*settled_);
        return AsyncValue<T>::loading();
    }

private:
    const StreamBody<T>& body_;
    std::optional<AsyncValue<T>> settled_;
    bool computing_ = false;
};

template <class T>
class StreamDefinition final : public orvel::detail::DefinitionBase {
public:
    StreamDefinition(QString name, bool autoDispose, StreamBody<T> body)
        : DefinitionBase(std::move(name), autoDispose), body_(std::move(body)) {
        if (!body_) throw std::invalid_argument(("provider " + this->name() + " has no body").toStdString());
    }
    std::unique_ptr<orvel::detail::ElementBase> createElement(orvel::detail::ContainerCore& core,
                                                              orvel::detail::DefinitionPtr identity) const override {
        return std::make_unique<StreamElement<T>>(core, std::move(identity), shared_from_this(), body_);
    }
    const StreamBody<T>& body() const { return body_; }

private:
    StreamBody<T> body_;
};

// A provider whose value follows a stream: loading, then the latest value (or error) it sent.
template <class T>
class StreamProvider : public ProviderBase<AsyncValue<T>> {
public:
    StreamProvider(QString name, StreamBody<T> body, bool autoDispose = false)
        : ProviderBase<AsyncValue<T>>(
              std::make_shared<StreamDefinition<T>>(std::move(name), autoDispose, std::move(body))) {}

    ProviderOverride overrideWith(StreamBody<T> body) const {
        return ProviderOverride(this->def_,
                                std::make_shared<StreamDefinition<T>>(this->name(), false, std::move(body)));
    }

private:
    template <class, class, class, class>
    friend class orvel::detail::Family;
    explicit StreamProvider(orvel::detail::DefinitionPtr def) : ProviderBase<AsyncValue<T>>(std::move(def)) {}
};

// A stream provider per argument.
template <class T, class Arg>
using StreamProviderFamily =
    orvel::detail::Family<StreamProvider<T>, StreamDefinition<T>, std::shared_ptr<void>(Ref&, StreamSink<T>), Arg>;

}  // namespace orvel::data
