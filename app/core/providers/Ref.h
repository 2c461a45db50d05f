#pragma once

#include <QCoroTask>
#include <functional>
#include <optional>
#include <type_traits>

namespace orvel {

class ProviderContainer;
template <class V>
class ProviderBase;
template <class N>
class NotifierProvider;
template <class T>
class FutureProvider;

namespace detail {
struct BuildScope;
}

// Handed to every provider body. It belongs to one build of one provider and lives as long as that
// build (for an asynchronous body, until the body finishes). Once the provider is rebuilt or disposed,
// every call but mounted() throws ProviderDisposedError. Do not keep it in a value: objects that read
// providers later keep container(), which outlives every value it holds.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // The provider's current value; this provider is rebuilt whenever that value changes.
    template <class V>
    V watch(const ProviderBase<V>& provider);
    // The provider's current value, without a dependency.
    template <class V>
    V read(const ProviderBase<V>& provider);
    // The notifier of a notifier provider (built on first use), without a dependency.
    template <class N>
    N& notifier(const NotifierProvider<N>& provider);
    // Calls `callback` with the previous and the new value after each change, until this build ends;
    // with `fireImmediately` it is first called at once with no previous value and the current one.
    template <class V>
    void listen(const ProviderBase<V>& provider,
                std::type_identity_t<std::function<void(const std::optional<V>& previous, const V& next)>> callback,
                bool fireImmediately = false);
    // Waits for the asynchronous provider's value (its failure is rethrown). This provider is rebuilt when
    // that one starts a new build, not when its pending build completes.
    template <class T>
    QCoro::Task<T> watchFuture(const FutureProvider<T>& provider);
    // Waits for the asynchronous provider's value, without a dependency.
    template <class T>
    QCoro::Task<T> readFuture(const FutureProvider<T>& provider);

    // Runs `callback` when this build ends: before the provider is rebuilt, when it is auto-disposed,
    // when the container ends, or at once after a failed build.
    void onDispose(std::function<void()> callback);
    ProviderContainer& container();
    // False once this build has ended.
    bool mounted() const;

private:
    friend struct detail::BuildScope;
    explicit Ref(detail::BuildScope& scope) : scope_(scope) {}
    detail::BuildScope& live() const;

    detail::BuildScope& scope_;
};

}  // namespace orvel
