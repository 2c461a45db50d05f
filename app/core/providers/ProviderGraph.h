#pragma once

// The type-independent core of the provider container: provider identities, the elements that hold
// one provider's value in one container, their dependency graph and the change propagation.

#include <QString>
#include <concepts>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/providers/ProviderErrors.h"
#include "core/providers/Ref.h"

class QObject;
class QThread;

namespace orvel {

class ProviderOverride;

namespace detail {

class ContainerCore;
class ElementBase;

// What a provider is: its name, whether it is auto-disposed, and how a container makes its element.
// A provider object is a handle to one definition; copies of the handle are the same provider.
class DefinitionBase : public std::enable_shared_from_this<DefinitionBase> {
public:
    DefinitionBase(QString name, bool autoDispose) : name_(std::move(name)), autoDispose_(autoDispose) {}
    DefinitionBase(const DefinitionBase&) = delete;
    DefinitionBase& operator=(const DefinitionBase&) = delete;
    virtual ~DefinitionBase() = default;

    const QString& name() const { return name_; }
    bool autoDispose() const { return autoDispose_; }
    // Makes the element that runs this definition's body in place of provider `identity`.
    virtual std::unique_ptr<ElementBase> createElement(ContainerCore& core,
                                                       std::shared_ptr<const DefinitionBase> identity) const = 0;

private:
    QString name_;
    bool autoDispose_;
};

using DefinitionPtr = std::shared_ptr<const DefinitionBase>;

// One listener of one element. `element` is null once the listener is closed or the element is gone.
struct ListenerNode {
    virtual ~ListenerNode() = default;
    ElementBase* element = nullptr;
    std::function<void()> onElementGone;
};

template <class V>
struct ValueListener final : ListenerNode {
    std::function<void(const std::optional<V>&, const V&)> callback;
};

}  // namespace detail

// A listener registration; closing it (or destroying it) stops the callbacks. Safe to outlive the container.
class ProviderSubscription {
public:
    ProviderSubscription() = default;
    explicit ProviderSubscription(const std::shared_ptr<detail::ListenerNode>& node) : node_(node) {}
    ProviderSubscription(ProviderSubscription&& other) noexcept = default;
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ProviderSubscription(const ProviderSubscription&) = delete;
    ProviderSubscription& operator=(const ProviderSubscription&) = delete;
    ~ProviderSubscription() { close(); }

    void close() noexcept;
    bool isActive() const;

private:
    std::weak_ptr<detail::ListenerNode> node_;
};

// Replaces a provider's body in one container (given to the container at construction).
class ProviderOverride {
public:
    ProviderOverride(detail::DefinitionPtr target, detail::DefinitionPtr replacement)
        : target_(std::move(target)), replacement_(std::move(replacement)) {}
    const detail::DefinitionPtr& target() const { return target_; }
    const detail::DefinitionPtr& replacement() const { return replacement_; }

private:
    detail::DefinitionPtr target_;
    detail::DefinitionPtr replacement_;
};

// Any provider whose value (as seen by watch, read and listen) has type V.
template <class V>
class ProviderBase {
public:
    using Value = V;
    const QString& name() const { return def_->name(); }
    bool isAutoDispose() const { return def_->autoDispose(); }
    const detail::DefinitionPtr& definition() const { return def_; }

protected:
    explicit ProviderBase(detail::DefinitionPtr def) : def_(std::move(def)) {}
    detail::DefinitionPtr def_;
};

namespace detail {

// The state of one build: its reference object, dispose callbacks and listen subscriptions.
struct BuildScope {
    BuildScope(ContainerCore& core, ElementBase& element, QString name)
        : core(&core), element(&element), name(std::move(name)), ref(*this) {}
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

    ContainerCore* core;
    ElementBase* element;  // valid while !disposed
    QString name;
    bool disposed = false;
    std::vector<std::function<void()>> disposers;
    std::vector<ProviderSubscription> subscriptions;
    Ref ref;
};

enum class EdgeKind : std::uint8_t { Value, Future };
enum class Dirty : std::uint8_t { Clean, Check, Stale };

// Holds one provider's value in one container and its place in the dependency graph.
class ElementBase {
public:
    ElementBase(ContainerCore& core, DefinitionPtr identity, DefinitionPtr source)
        : core_(core), identity_(std::move(identity)), source_(std::move(source)) {}
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;
    virtual ~ElementBase() = default;

    const QString& name() const { return identity_->name(); }
    bool autoDispose() const { return identity_->autoDispose(); }
    bool building() const { return building_; }
    virtual bool hasValue() const = 0;
    ContainerCore& core() const { return core_; }
    // The current build, or null before the first build and after a failed one.
    const std::shared_ptr<BuildScope>& scope() const { return scope_; }
    // The definition whose body runs here (an override's, or the provider's own).
    const DefinitionPtr& source() const { return source_; }

protected:
    // Computes the next value into a pending slot; throws when the body fails.
    virtual void runBuild(Ref& ref) = 0;
    // Installs the pending value; true when it differs from the previous one.
    virtual bool commitBuild() = 0;
    // Forgets the value after a failed build; true when there was one.
    virtual bool dropValue() = 0;
    // The element is disposed for good.
    virtual void released() {}

    std::vector<std::shared_ptr<ListenerNode>> listeners_;

private:
    friend class ContainerCore;
    struct Edge {
        ElementBase* target;
        std::uint64_t seen;
        EdgeKind kind;
    };

    ContainerCore& core_;
    DefinitionPtr identity_;
    DefinitionPtr source_;
    std::shared_ptr<BuildScope> scope_;
    std::vector<Edge> deps_;
    std::vector<ElementBase*> dependents_;  // one entry per incoming edge
    std::uint64_t version_ = 0;             // bumped when the value changes
    std::uint64_t buildVersion_ = 0;        // bumped when a build starts
    std::uint64_t builtSeq_ = 0;
    std::uint64_t failureBatch_ = 0;
    std::uint64_t visit_ = 0;
    std::exception_ptr failure_;
    Dirty dirty_ = Dirty::Clean;
    bool building_ = false;
};

// The graph of one container. Work runs in operations; when the outermost operation ends, every
// element affected by a change is brought up to date (each at most once per change) and then the
// listeners hear of the changes in the order they happened.
class ContainerCore {
public:
    ContainerCore(ProviderContainer& owner, std::vector<ProviderOverride> overrides);
    ContainerCore(const ContainerCore&) = delete;
    ContainerCore& operator=(const ContainerCore&) = delete;
    ~ContainerCore();

    class Operation {
    public:
        explicit Operation(ContainerCore& core);
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        ~Operation();

    private:
        ContainerCore& core_;
    };

    ProviderContainer& owner() const { return owner_; }
    // The element of `identity`, created (unbuilt) on first use.
    ElementBase& element(const DefinitionPtr& identity);
    ElementBase* find(const DefinitionBase* identity) const;
    // Builds `e` if it has no value, or rebuilds it if something it watches changed; throws its failure.
    void ensureFresh(ElementBase& e);
    // Records that `from` depends on `to` and brings `to` up to date.
    void watch(ElementBase& from, ElementBase& to, EdgeKind kind);
    void valueChanged(ElementBase& e);
    void invalidate(ElementBase& e);
    void enqueue(std::function<void()> notification);
    void attach(ElementBase& e, std::shared_ptr<ListenerNode> node);
    void detach(ListenerNode& node) noexcept;
    // Reports a failure that nobody awaits (a failed update, a throwing listener or dispose callback).
    static void reportFailure(const QString& name, std::exception_ptr error);

private:
    void build(ElementBase& e);
    void retireScope(ElementBase& e);
    void clearDependencies(ElementBase& e);
    void markDirty(ElementBase& e, Dirty level);
    void markDependents(ElementBase& e);
    void flush();
    bool reaches(ElementBase& from, ElementBase& to, std::vector<ElementBase*>& path);
    [[noreturn]] void throwBuildCycle(const ElementBase& e) const;
    bool observed(const ElementBase& e) const { return !e.dependents_.empty() || !e.listeners_.empty(); }
    void scheduleDisposeCheck(ElementBase& e);
    void runDisposeChecks();
    void disposeElement(ElementBase& e);
    void disposeTree(ElementBase& e);
    std::uint64_t versionOf(const ElementBase& e, EdgeKind kind) const {
        return kind == EdgeKind::Value ? e.version_ : e.buildVersion_;
    }

    ProviderContainer& owner_;
    QThread* thread_;
    std::unordered_map<const DefinitionBase*, ProviderOverride> overrides_;
    std::unordered_map<const DefinitionBase*, std::unique_ptr<ElementBase>> elements_;
    std::vector<ElementBase*> buildStack_;
    std::deque<ElementBase*> dirtyQueue_;
    std::deque<std::function<void()>> notifications_;
    std::vector<DefinitionPtr> disposeChecks_;
    std::unique_ptr<QObject> timerContext_;
    int opDepth_ = 0;
    std::uint64_t batch_ = 0;
    std::uint64_t seq_ = 0;
    std::uint64_t visitEpoch_ = 0;
    bool disposeCheckPosted_ = false;
    bool closing_ = false;
};

template <class V>
bool sameValue(const V& a, const V& b) {
    if constexpr (std::equality_comparable<V>)
        return a == b;
    else
        return false;
}

// An element with a value of type V. Listeners are told of each change with the previous and new value.
template <class V>
class ValueElement : public ElementBase {
public:
    using ElementBase::ElementBase;

    bool hasValue() const override { return value_.has_value(); }
    const V& value() const { return *value_; }

    // Replaces the value outside a build (a notifier's setter, an asynchronous completion).
    void replaceValue(V next) {
        ContainerCore::Operation op(core());
        if (building())
            throw std::logic_error(("provider " + name() + " cannot change its state while it builds").toStdString());
        if (!value_) throw std::logic_error(("provider " + name() + " has no state to replace").toStdString());
        if (sameValue(*value_, next)) return;
        std::optional<V> previous = std::move(value_);
        value_ = std::move(next);
        publish(std::move(previous));
        core().valueChanged(*this);
    }

protected:
    virtual V compute(Ref& ref) = 0;

private:
    void runBuild(Ref& ref) override { pending_.emplace(compute(ref)); }

    bool commitBuild() override {
        V next = std::move(*pending_);
        pending_.reset();
        if (value_ && sameValue(*value_, next)) return false;
        std::optional<V> previous = std::move(value_);
        value_ = std::move(next);
        publish(std::move(previous));
        return true;
    }

    bool dropValue() override {
        pending_.reset();
        if (!value_) return false;
        value_.reset();
        return true;
    }

    void publish(std::optional<V> previous) {
        if (listeners_.empty()) return;
        core().enqueue([nodes = listeners_, previous = std::move(previous), next = *value_, name = name()]() {
            for (const auto& node : nodes) {
                if (!node->element) continue;
                try {
                    static_cast<ValueListener<V>&>(*node).callback(previous, next);
                } catch (...) {
                    ContainerCore::reportFailure(name, std::current_exception());
                }
            }
        });
    }

    std::optional<V> value_;
    std::optional<V> pending_;
};

template <class V>
ValueElement<V>& valueElement(ContainerCore& core, const ProviderBase<V>& provider) {
    return static_cast<ValueElement<V>&>(core.element(provider.definition()));
}

template <class V>
ProviderSubscription listenTo(ContainerCore& core, const ProviderBase<V>& provider,
                              std::function<void(const std::optional<V>&, const V&)> callback, bool fireImmediately) {
    if (!callback) throw std::invalid_argument("a provider listener needs a callback");
    ContainerCore::Operation op(core);
    ValueElement<V>& e = valueElement(core, provider);
    core.ensureFresh(e);
    auto node = std::make_shared<ValueListener<V>>();
    node->callback = std::move(callback);
    core.attach(e, node);
    ProviderSubscription subscription(node);
    if (fireImmediately) {
        const V current = e.value();
        node->callback(std::nullopt, current);
    }
    return subscription;
}

}  // namespace detail

template <class V>
V Ref::watch(const ProviderBase<V>& provider) {
    detail::BuildScope& scope = live();
    detail::ContainerCore::Operation op(*scope.core);
    detail::ValueElement<V>& e = detail::valueElement(*scope.core, provider);
    scope.core->watch(*scope.element, e, detail::EdgeKind::Value);
    return e.value();
}

template <class V>
V Ref::read(const ProviderBase<V>& provider) {
    detail::BuildScope& scope = live();
    detail::ContainerCore::Operation op(*scope.core);
    detail::ValueElement<V>& e = detail::valueElement(*scope.core, provider);
    scope.core->ensureFresh(e);
    return e.value();
}

template <class V>
void Ref::listen(const ProviderBase<V>& provider,
                 std::type_identity_t<std::function<void(const std::optional<V>& previous, const V& next)>> callback,
                 bool fireImmediately) {
    detail::BuildScope& scope = live();
    detail::ContainerCore::Operation op(*scope.core);  // changes propagate once the subscription is in place
    scope.subscriptions.push_back(detail::listenTo<V>(*scope.core, provider, std::move(callback), fireImmediately));
}

}  // namespace orvel
