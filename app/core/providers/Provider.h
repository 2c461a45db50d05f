/*
 * Gives providers a synchronous body. A Provider handle only holds a shared definition; the
 * container core asks that definition for an element, and the element runs the body each time it
 * must compute. The handle stores no result, so one Provider used in two containers has a separate
 * value in each. Overrides pair this definition, as the identity, with another that supplies the
 * body.
 */
#pragma once

#include <functional>
#include <stdexcept>

#include "core/providers/ProviderContainer.h"

namespace orvel {

namespace detail {

template <class P, class D, class Signature, class Arg>
class Family;

template <class T>
class PlainElement final : public ValueElement<T> {
public:
    PlainElement(ContainerCore& core, DefinitionPtr identity, DefinitionPtr source, std::function<T(Ref&)> body)
        : ValueElement<T>(core, std::move(identity), std::move(source)), body_(std::move(body)) {}

protected:
    T compute(Ref& ref) override { return body_(ref); }

private:
    std::function<T(Ref&)> body_;
};

template <class T>
class PlainDefinition final : public DefinitionBase {
public:
    PlainDefinition(QString name, bool autoDispose, std::function<T(Ref&)> body)
        : DefinitionBase(std::move(name), autoDispose), body_(std::move(body)) {
        // The parameter has been moved from by now, so the message takes the name from the base
        // class.
        if (!body_) throw std::invalid_argument(("provider " + this->name() + " has no body").toStdString());
    }

    std::unique_ptr<ElementBase> createElement(ContainerCore& core, DefinitionPtr identity) const override {
        // shared_from_this() requires that a std::shared_ptr already owns this definition.
        return std::make_unique<PlainElement<T>>(core, std::move(identity), shared_from_this(), body_);
    }
    const std::function<T(Ref&)>& body() const { return body_; }

private:
    std::function<T(Ref&)> body_;
};

template <class T>
std::shared_ptr<const PlainDefinition<T>> constantDefinition(const QString& name, T value) {
    // The body watches nothing, so no dependency can cause a rebuild; a refresh just copies the
    // captured value again.
    return std::make_shared<PlainDefinition<T>>(name, false, [value = std::move(value)](Ref&) { return value; });
}

}  // namespace detail

// A provider that computes its value with `build`, again whenever something it watches changes.
// Values are held and handed out by value (services as std::shared_ptr); T must be copyable.
template <class T>
class Provider : public ProviderBase<T> {
public:
    Provider(QString name, std::function<T(Ref&)> build)
        : ProviderBase<T>(std::make_shared<detail::PlainDefinition<T>>(std::move(name), false, std::move(build))) {}

    // A new provider with the same body that is disposed when nothing watches or listens to it.
    Provider autoDispose() const {
        // The new definition is a separate identity: an override of the original does not apply to
        // it.
        return Provider(std::make_shared<detail::PlainDefinition<T>>(this->name(), true, plain().body()));
    }

    ProviderOverride overrideWithValue(T value) const {
        return ProviderOverride(this->def_, detail::constantDefinition<T>(this->name(), std::move(value)));
    }
    ProviderOverride overrideWith(std::function<T(Ref&)> build) const {
        return ProviderOverride(this->def_,
                                std::make_shared<detail::PlainDefinition<T>>(this->name(), false, std::move(build)));
    }

private:
    template <class, class, class, class>
    friend class detail::Family;
    explicit Provider(detail::DefinitionPtr def) : ProviderBase<T>(std::move(def)) {}
    const detail::PlainDefinition<T>& plain() const {
        // The cast holds because the constructors here and ProviderFamily pass only
        // PlainDefinition objects.
        return static_cast<const detail::PlainDefinition<T>&>(*this->def_);
    }
};

}  // namespace orvel
