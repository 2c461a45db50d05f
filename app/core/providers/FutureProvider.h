#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <coroutine>
#include <functional>

#include "core/providers/AsyncValue.h"
#include "core/providers/ProviderFamily.h"

namespace orvel {
namespace detail {

template <class T>
using FutureBody = std::function<QCoro::Task<T>(Ref&)>;

// Runs an asynchronous body. Each build starts in the loading state (unless the body completes at once);
// the result of a build that was superseded or disposed meanwhile is dropped.
template <class T>
class FutureElement final : public ValueElement<AsyncValue<T>> {
public:
    // `body` belongs to the source definition, which the element and each run keep alive: a coroutine body
    // refers to its lambda's captures for as long as it runs.
    FutureElement(ContainerCore& core, DefinitionPtr identity, DefinitionPtr source, const FutureBody<T>& body)
        : ValueElement<AsyncValue<T>>(core, std::move(identity), std::move(source)), body_(body) {}

protected:
    AsyncValue<T> compute(Ref& ref) override {
        settled_.reset();
        computing_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{computing_};
        QCoro::Task<T> task;
        try {
            task = body_(ref);
        } catch (...) {
            return AsyncValue<T>::error(std::current_exception());
        }
        run(this->scope(), this->source(), std::move(task));
        if (settled_) return std::move(*settled_);
        return AsyncValue<T>::loading();
    }

private:
    // Keeps the body's definition and the build's Ref alive until the body finishes.
    static QCoro::Task<> run(std::shared_ptr<BuildScope> scope, [[maybe_unused]] DefinitionPtr keepBody,
                             QCoro::Task<T> task) {
        AsyncValue<T> result;
        try {
            result = AsyncValue<T>::data(co_await std::move(task));
        } catch (...) {
            result = AsyncValue<T>::error(std::current_exception());
        }
        if (scope->disposed) co_return;
        auto* self = static_cast<FutureElement*>(scope->element);
        if (self->computing_) {
            self->settled_ = std::move(result);
            co_return;
        }
        try {
            self->replaceValue(std::move(result));
        } catch (...) {
            ContainerCore::reportFailure(scope->name, std::current_exception());
        }
    }

    const FutureBody<T>& body_;
    std::optional<AsyncValue<T>> settled_;
    bool computing_ = false;
};

template <class T>
class FutureDefinition final : public DefinitionBase {
public:
    FutureDefinition(QString name, bool autoDispose, FutureBody<T> body)
        : DefinitionBase(std::move(name), autoDispose), body_(std::move(body)) {
        if (!body_) throw std::invalid_argument(("provider " + this->name() + " has no body").toStdString());
    }

    std::unique_ptr<ElementBase> createElement(ContainerCore& core, DefinitionPtr identity) const override {
        return std::make_unique<FutureElement<T>>(core, std::move(identity), shared_from_this(), body_);
    }
    const FutureBody<T>& body() const { return body_; }

private:
    FutureBody<T> body_;
};

// Suspends until the element's value is no longer loading. If the element is disposed first (the
// container ends), the awaiting coroutine resumes from the event loop with ProviderDisposedError.
template <class T>
class SettledAwaiter {
public:
    explicit SettledAwaiter(ValueElement<AsyncValue<T>>& e) : element_(&e), name_(e.name()) {}

    bool await_ready() {
        if (element_->value().isLoading()) return false;
        result_ = element_->value();
        return true;
    }

    void await_suspend(std::coroutine_handle<> handle) {
        auto node = std::make_shared<ValueListener<AsyncValue<T>>>();
        ListenerNode* raw = node.get();
        node->callback = [this, handle, raw](const std::optional<AsyncValue<T>>&, const AsyncValue<T>& next) {
            if (next.isLoading() || !raw->element) return;
            result_ = next;
            raw->element->core().detach(*raw);
            handle.resume();
        };
        node->onElementGone = [handle] {
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [handle] { handle.resume(); }, Qt::QueuedConnection);
            else
                handle.resume();
        };
        element_->core().attach(*element_, std::move(node));
    }

    AsyncValue<T> await_resume() {
        if (!result_) throw ProviderDisposedError("provider " + name_ + " was disposed while awaited");
        return std::move(*result_);
    }

private:
    ValueElement<AsyncValue<T>>* element_;
    QString name_;
    std::optional<AsyncValue<T>> result_;
};

template <class T>
QCoro::Task<T> settle(ValueElement<AsyncValue<T>>& e) {
    AsyncValue<T> settled = co_await SettledAwaiter<T>(e);
    co_return settled.value();
}

}  // namespace detail

// A provider whose body is asynchronous; its value is an AsyncValue (loading, data or error).
template <class T>
class FutureProvider : public ProviderBase<AsyncValue<T>> {
public:
    using Build = detail::FutureBody<T>;

    FutureProvider(QString name, Build build)
        : ProviderBase<AsyncValue<T>>(
              std::make_shared<detail::FutureDefinition<T>>(std::move(name), false, std::move(build))) {}

    // A new provider with the same body that is disposed when nothing watches, listens to or awaits it.
    FutureProvider autoDispose() const {
        return FutureProvider(std::make_shared<detail::FutureDefinition<T>>(this->name(), true, future().body()));
    }

    // The provider has this value at once.
    ProviderOverride overrideWithValue(T value) const {
        return ProviderOverride(this->def_,
                                detail::constantDefinition(this->name(), AsyncValue<T>::data(std::move(value))));
    }
    ProviderOverride overrideWith(Build build) const {
        return ProviderOverride(this->def_,
                                std::make_shared<detail::FutureDefinition<T>>(this->name(), false, std::move(build)));
    }

private:
    template <class, class, class, class>
    friend class detail::Family;
    explicit FutureProvider(detail::DefinitionPtr def) : ProviderBase<AsyncValue<T>>(std::move(def)) {}
    const detail::FutureDefinition<T>& future() const {
        return static_cast<const detail::FutureDefinition<T>&>(*this->def_);
    }
};

// An asynchronous provider per argument.
template <class T, class Arg>
using FutureProviderFamily = detail::Family<FutureProvider<T>, detail::FutureDefinition<T>, QCoro::Task<T>(Ref&), Arg>;

template <class T>
QCoro::Task<T> Ref::watchFuture(const FutureProvider<T>& provider) {
    detail::BuildScope& scope = live();
    detail::ContainerCore::Operation op(*scope.core);
    detail::ValueElement<AsyncValue<T>>& e = detail::valueElement(*scope.core, provider);
    scope.core->watch(*scope.element, e, detail::EdgeKind::Future);
    return detail::settle<T>(e);
}

template <class T>
QCoro::Task<T> Ref::readFuture(const FutureProvider<T>& provider) {
    detail::BuildScope& scope = live();
    detail::ContainerCore::Operation op(*scope.core);
    detail::ValueElement<AsyncValue<T>>& e = detail::valueElement(*scope.core, provider);
    scope.core->ensureFresh(e);
    return detail::settle<T>(e);
}

template <class T>
QCoro::Task<T> ProviderContainer::readFuture(const FutureProvider<T>& provider) {
    detail::ContainerCore::Operation op(*core_);
    detail::ValueElement<AsyncValue<T>>& e = detail::valueElement(*core_, provider);
    core_->ensureFresh(e);
    return detail::settle<T>(e);
}

}  // namespace orvel
