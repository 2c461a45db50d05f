#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "core/providers/ProviderContainer.h"

namespace orvel {

namespace detail {
template <class N>
class NotifierElement;
}

// Holds a state that its provider's watchers see. `build` computes the initial state (and again whenever
// something it watches changes); `setState` replaces it and tells watchers and listeners when the new
// state differs (by operator== when State has one, otherwise always). One notifier object serves every
// build of its provider in a container.
template <class State>
class Notifier {
public:
    using StateType = State;

    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    virtual ~Notifier() = default;

    virtual State build(Ref& ref) = 0;

    // The current state; during a rebuild the previous one. Throws before the first build completes.
    const State& state() const {
        if (!host_) throw ProviderDisposedError(QStringLiteral("the notifier was disposed"));
        if (!host_->hasValue())
            throw std::logic_error(("provider " + host_->name() + " has no state yet").toStdString());
        return host_->value();
    }

    void setState(State next) {
        if (!host_) throw ProviderDisposedError(QStringLiteral("the notifier was disposed"));
        host_->replaceValue(std::move(next));
    }

    // False once the provider is disposed.
    bool mounted() const { return host_ != nullptr; }

protected:
    // The reference of the current build, for reading other providers from the notifier's methods.
    Ref& ref() const {
        if (!host_ || !host_->scope()) throw ProviderDisposedError(QStringLiteral("the notifier has no current build"));
        return host_->scope()->ref;
    }

private:
    template <class>
    friend class detail::NotifierElement;
    detail::ValueElement<State>* host_ = nullptr;
};

namespace detail {

template <class N>
class NotifierElement final : public ValueElement<typename N::StateType> {
public:
    using State = typename N::StateType;
    static_assert(std::is_base_of_v<Notifier<State>, N>,
                  "a notifier provider's class must derive from Notifier<State>");

    NotifierElement(ContainerCore& core, DefinitionPtr identity, DefinitionPtr source,
                    std::function<std::shared_ptr<N>()> create)
        : ValueElement<State>(core, std::move(identity), std::move(source)), create_(std::move(create)) {}

    N& notifier() { return *notifier_; }

protected:
    State compute(Ref& ref) override {
        if (!notifier_) {
            std::shared_ptr<N> made = create_();
            if (!made) throw std::logic_error(("provider " + this->name() + " made no notifier").toStdString());
            static_cast<Notifier<State>&>(*made).host_ = this;
            notifier_ = std::move(made);
        }
        return notifier_->build(ref);
    }

    void released() override {
        if (!notifier_) return;
        static_cast<Notifier<State>&>(*notifier_).host_ = nullptr;
        notifier_.reset();
    }

private:
    std::function<std::shared_ptr<N>()> create_;
    std::shared_ptr<N> notifier_;
};

template <class N>
class NotifierDefinition final : public DefinitionBase {
public:
    NotifierDefinition(QString name, bool autoDispose, std::function<std::shared_ptr<N>()> create)
        : DefinitionBase(std::move(name), autoDispose), create_(std::move(create)) {
        if (!create_)
            throw std::invalid_argument(("provider " + this->name() + " has no notifier factory").toStdString());
    }

    std::unique_ptr<ElementBase> createElement(ContainerCore& core, DefinitionPtr identity) const override {
        return std::make_unique<NotifierElement<N>>(core, std::move(identity), shared_from_this(), create_);
    }
    const std::function<std::shared_ptr<N>()>& create() const { return create_; }

private:
    std::function<std::shared_ptr<N>()> create_;
};

template <class N>
N& notifierOf(ContainerCore& core, const NotifierProvider<N>& provider) {
    ContainerCore::Operation op(core);
    ElementBase& e = core.element(provider.definition());
    core.ensureFresh(e);
    return static_cast<NotifierElement<N>&>(e).notifier();
}

}  // namespace detail

// A provider whose value is the state of a notifier of class N (derived from Notifier<State>).
// watch/read/listen see the state; notifier() gives the notifier.
template <class N>
class NotifierProvider : public ProviderBase<typename N::StateType> {
public:
    using State = typename N::StateType;

    explicit NotifierProvider(QString name) requires std::default_initializable<N>
        : NotifierProvider(std::move(name), [] { return std::make_shared<N>(); }) {}
    NotifierProvider(QString name, std::function<std::shared_ptr<N>()> create)
        : ProviderBase<State>(
              std::make_shared<detail::NotifierDefinition<N>>(std::move(name), false, std::move(create))) {}

    // A new provider with the same notifier factory that is disposed when nothing watches or listens to it.
    NotifierProvider autoDispose() const {
        return NotifierProvider(
            std::make_shared<detail::NotifierDefinition<N>>(this->name(), true, definitionOf().create()));
    }

    ProviderOverride overrideWith(std::function<std::shared_ptr<N>()> create) const {
        return ProviderOverride(
            this->def_, std::make_shared<detail::NotifierDefinition<N>>(this->name(), false, std::move(create)));
    }

private:
    explicit NotifierProvider(detail::DefinitionPtr def) : ProviderBase<State>(std::move(def)) {}
    const detail::NotifierDefinition<N>& definitionOf() const {
        return static_cast<const detail::NotifierDefinition<N>&>(*this->def_);
    }
};

template <class N>
N& Ref::notifier(const NotifierProvider<N>& provider) {
    return detail::notifierOf(*live().core, provider);
}

template <class N>
N& ProviderContainer::notifier(const NotifierProvider<N>& provider) {
    return detail::notifierOf(*core_, provider);
}

}  // namespace orvel
