#pragma once

#include <memory>
#include <vector>

#include "core/providers/ProviderGraph.h"

namespace orvel {

// Holds the values of providers. Rules:
// - A provider is built lazily, on its first read, watch or listen, and keeps its value until something
//   it watches changes (then it is rebuilt at once, dispose callbacks of the old build first) or the
//   container ends. Only auto-dispose providers go away when nothing watches or listens to them.
// - A body that throws makes that read throw; nothing is kept, so a later read runs the body again.
//   If a rebuild after a change fails, the provider is left without a value and the failure goes to
//   the uncaught-error handler.
// - Changes propagate when the outermost container call ends: each affected provider is brought up to
//   date once, dependencies before dependents, and only then do listeners hear of the changes.
// - A cycle throws ProviderCycleError.
// - Destruction runs every dispose callback: providers before what they watch, otherwise the most recent
//   build first (read() makes no dependency, so it does not order destruction).
// - Everything runs on the thread that created the container.
class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<ProviderOverride> overrides = {})
        : core_(std::make_unique<detail::ContainerCore>(*this, std::move(overrides))) {}
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;
    ~ProviderContainer() = default;

    template <class V>
    V read(const ProviderBase<V>& provider) {
        detail::ContainerCore::Operation op(*core_);
        detail::ValueElement<V>& e = detail::valueElement(*core_, provider);
        core_->ensureFresh(e);
        return e.value();
    }

    template <class N>
    N& notifier(const NotifierProvider<N>& provider);

    // Calls `callback` with the previous and the new value after each change until the subscription
    // closes; with `fireImmediately` it is first called at once with no previous value.
    template <class V>
    ProviderSubscription listen(
        const ProviderBase<V>& provider,
        std::type_identity_t<std::function<void(const std::optional<V>& previous, const V& next)>> callback,
        bool fireImmediately = false) {
        return detail::listenTo<V>(*core_, provider, std::move(callback), fireImmediately);
    }

    // Rebuilds the provider (building it if it has no value yet) and returns the new value.
    template <class V>
    V refresh(const ProviderBase<V>& provider) {
        detail::ContainerCore::Operation op(*core_);
        detail::ValueElement<V>& e = detail::valueElement(*core_, provider);
        if (e.hasValue()) core_->invalidate(e);
        core_->ensureFresh(e);
        return e.value();
    }

    // Rebuilds the provider if it was built; a provider not yet built stays unbuilt.
    template <class V>
    void invalidate(const ProviderBase<V>& provider) {
        detail::ContainerCore::Operation op(*core_);
        if (detail::ElementBase* e = core_->find(provider.definition().get())) core_->invalidate(*e);
    }

    // Whether the provider currently has a value in this container.
    template <class V>
    bool exists(const ProviderBase<V>& provider) const {
        const detail::ElementBase* e = core_->find(provider.definition().get());
        return e && e->hasValue();
    }

    // Waits for an asynchronous provider's value (its failure is rethrown).
    template <class T>
    QCoro::Task<T> readFuture(const FutureProvider<T>& provider);

    detail::ContainerCore& core() { return *core_; }

private:
    std::unique_ptr<detail::ContainerCore> core_;
};

}  // namespace orvel
