/*
 * Keeps a container's graph of provider elements up to date by marking first and computing later.
 * A change marks the elements downstream and queues them; when the outermost Operation ends, flush
 * brings each one up to date through ensureFresh, which rebuilds only if a version it saw has
 * moved, and then runs the queued notifications. Watching during a build records the edges that
 * this marking follows. Elements that may be disposed automatically are checked later from the
 * event loop, while the container's destructor disposes everything, dependents first.
 */
#include "core/providers/ProviderGraph.h"

#include "core/CoreLog.h"

#include <QLoggingCategory>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "core/async/Spawn.h"

namespace orvel {

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept {
    if (this != &other) {
        // The old subscription must be detached first; overwriting the weak pointer alone would
        // leave its listener attached.
        close();
        node_ = std::move(other.node_);
    }
    return *this;
}

void ProviderSubscription::close() noexcept {
    // A null element means the node was already detached or its provider disposed, so closing
    // twice or after the container has ended does nothing.
    if (auto node = node_.lock(); node && node->element) node->element->core().detach(*node);
    node_.reset();
}

bool ProviderSubscription::isActive() const {
    auto node = node_.lock();
    return node && node->element;
}

detail::BuildScope& Ref::live() const {
    // A body that outlives its build, such as a suspended coroutine, still holds its Ref; this
    // check stops it from adding edges or callbacks to a newer build.
    if (scope_.disposed) throw ProviderDisposedError("provider " + scope_.name + " was disposed");
    return scope_;
}

void Ref::onDispose(std::function<void()> callback) {
    if (callback) live().disposers.push_back(std::move(callback));
}

ProviderContainer& Ref::container() { return live().core->owner(); }

bool Ref::mounted() const { return !scope_.disposed; }

namespace detail {

ContainerCore::ContainerCore(ProviderContainer& owner, std::vector<ProviderOverride> overrides)
    : owner_(owner), thread_(QThread::currentThread()), timerContext_(std::make_unique<QObject>()) {
    for (auto& entry : overrides) {
        if (!entry.target() || !entry.replacement()) throw std::invalid_argument("empty provider override");
        // The name is copied before the entry is moved, because the duplicate message still needs
        // it.
        const QString name = entry.target()->name();
        if (!overrides_.emplace(entry.target().get(), std::move(entry)).second)
            throw std::invalid_argument(("provider " + name + " is overridden twice").toStdString());
    }
}

ContainerCore::~ContainerCore() {
    // From here on, an Operation opened by a dispose callback throws, and no new dispose checks
    // are scheduled.
    closing_ = true;
    // Destroying the context object cancels pending timers whose lambdas capture this core.
    timerContext_.reset();
    // Dependents go before what they watch; otherwise the most recently built goes first.
    std::vector<ElementBase*> order;
    order.reserve(elements_.size());
    for (const auto& [key, e] : elements_) order.push_back(e.get());
    // Build order alone is not enough. If B watches A, they finish as 1 and 2; should A rebuild to
    // an equal value it becomes 3 and sorts first, yet disposeTree still disposes B before it.
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->builtSeq_ > b->builtSeq_; });
    ++visitEpoch_;
    for (ElementBase* e : order) disposeTree(*e);
    elements_.clear();
}

ContainerCore::Operation::Operation(ContainerCore& core) : core_(core) {
    if (QThread::currentThread() != core.thread_)
        throw std::logic_error("a provider container was used from a thread other than its own");
    if (core.closing_) throw ProviderDisposedError(QStringLiteral("the provider container is closing"));
    // Only the outermost operation starts a new batch, so nested reads share the failures
    // remembered within it.
    if (core.opDepth_++ == 0) ++core.batch_;
}

ContainerCore::Operation::~Operation() {
    if (--core_.opDepth_ == 0) core_.flush();
}

ElementBase& ContainerCore::element(const DefinitionPtr& identity) {
    if (auto it = elements_.find(identity.get()); it != elements_.end()) return *it->second;
    const DefinitionBase* source = identity.get();
    // The element stays keyed by the original identity, so everything that watches the overridden
    // provider reaches the replacement's body.
    if (auto it = overrides_.find(identity.get()); it != overrides_.end()) source = it->second.replacement().get();
    auto created = source->createElement(*this, identity);
    ElementBase& e = *created;
    elements_.emplace(identity.get(), std::move(created));
    return e;
}

ElementBase* ContainerCore::find(const DefinitionBase* identity) const {
    auto it = elements_.find(identity);
    return it == elements_.end() ? nullptr : it->second.get();
}

void ContainerCore::ensureFresh(ElementBase& e) {
    if (e.building_) throwBuildCycle(e);
    if (!e.hasValue()) {
        // A failure is remembered only for the rest of the batch; a later read tries again.
        if (e.failure_ && e.failureBatch_ == batch_) std::rethrow_exception(e.failure_);
        build(e);
        return;
    }
    if (e.dirty_ == Dirty::Check) {
        // Dependencies are checked in the order they were watched, stopping at the first
        // difference. A body may watch B only when A is true; once A has changed, refreshing B
        // could be needless work.
        for (std::size_t i = 0; i < e.deps_.size() && e.dirty_ == Dirty::Check; ++i) {
            ElementBase& dep = *e.deps_[i].target;
            if (dep.dirty_ != Dirty::Clean) {
                try {
                    ensureFresh(dep);
                } catch (const ProviderCycleError&) {
                    throw;
                } catch (...) {
                    // The dependency lost its value; the rebuild below meets its failure.
                }
            }
            // With 4 seen, a dependency still at 4 leaves this element's value in place, while 5
            // forces a rebuild.
            if (versionOf(dep, e.deps_[i].kind) != e.deps_[i].seen) e.dirty_ = Dirty::Stale;
        }
        if (e.dirty_ == Dirty::Check) e.dirty_ = Dirty::Clean;
    }
    if (e.dirty_ == Dirty::Stale) build(e);
}

void ContainerCore::build(ElementBase& e) {
    const bool rebuild = e.hasValue();
    // Cleanup of the previous build runs before the new body, so the two never hold their
    // resources at once. Edges are dropped too, as each run records afresh what it watches.
    retireScope(e);
    clearDependencies(e);
    e.failure_ = nullptr;
    // Cleared before the body runs, so that a change arriving during the build can mark and queue
    // the element again.
    e.dirty_ = Dirty::Clean;
    ++e.buildVersion_;
    e.scope_ = std::make_shared<BuildScope>(*this, e, e.name());
    e.building_ = true;
    buildStack_.push_back(&e);
    try {
        e.runBuild(e.scope_->ref);
    } catch (...) {
        e.building_ = false;
        buildStack_.pop_back();
        e.failure_ = std::current_exception();
        e.failureBatch_ = batch_;
        // Callbacks registered before the throw still run. The edges stay, so a later change in
        // something watched queues this element for another try.
        retireScope(e);
        // Dependents hear of it only when a value was lost; a failed first build changes nothing for them.
        if (e.dropValue()) valueChanged(e);
        scheduleDisposeCheck(e);
        throw;
    }
    e.building_ = false;
    buildStack_.pop_back();
    e.builtSeq_ = ++seq_;
    if (e.commitBuild())
        valueChanged(e);
    else if (rebuild)
        markDependents(e);  // a new build, which those awaiting its future follow
    scheduleDisposeCheck(e);
}

void ContainerCore::retireScope(ElementBase& e) {
    std::shared_ptr<BuildScope> scope = std::move(e.scope_);
    if (!scope) return;
    // Set before the callbacks run, so a callback that uses the old Ref gets
    // ProviderDisposedError. Its subscriptions are closed first as well.
    scope->disposed = true;
    auto subscriptions = std::move(scope->subscriptions);
    subscriptions.clear();
    auto disposers = std::move(scope->disposers);
    for (auto& callback : disposers) {
        try {
            callback();
        } catch (...) {
            reportFailure(e.name(), std::current_exception());
        }
    }
}

void ContainerCore::clearDependencies(ElementBase& e) {
    auto deps = std::move(e.deps_);
    e.deps_.clear();
    for (const auto& edge : deps) {
        auto& list = edge.target->dependents_;
        if (auto it = std::find(list.begin(), list.end(), &e); it != list.end()) list.erase(it);
        // The check is deferred, so a dependency that the coming rebuild watches again is not
        // disposed in between.
        scheduleDisposeCheck(*edge.target);
    }
}

void ContainerCore::watch(ElementBase& from, ElementBase& to, EdgeKind kind) {
    if (to.building_) throwBuildCycle(to);
    auto matches = [&](const ElementBase::Edge& edge) { return edge.target == &to && edge.kind == kind; };
    if (std::none_of(from.deps_.begin(), from.deps_.end(), matches)) {
        std::vector<ElementBase*> path;
        // This search catches cycles made after a build has returned, when building_ is already
        // false, as when a coroutine body watches later. If B watches A and A now watches B, the
        // path is A, B and the message reads A -> B -> A.
        if (&from == &to || reaches(from, to, path)) {
            QStringList names{from.name()};
            for (auto it = path.rbegin(); it != path.rend(); ++it) names << (*it)->name();
            if (path.empty()) names << from.name();
            throw ProviderCycleError(names.join(QStringLiteral(" -> ")));
        }
        // Not seen yet: a dependency that fails now counts as changed once it builds.
        from.deps_.push_back({&to, UINT64_MAX, kind});
        to.dependents_.push_back(&from);
    }
    ensureFresh(to);
    for (auto& edge : from.deps_)
        if (matches(edge)) edge.seen = versionOf(to, kind);
}

// Whether `to` already depends on `from`, i.e. `to` is reachable from `from` through its dependents.
bool ContainerCore::reaches(ElementBase& from, ElementBase& to, std::vector<ElementBase*>& path) {
    if (from.dependents_.empty() || to.deps_.empty()) return false;
    // A fresh epoch makes all earlier visit marks stale without a pass to clear them.
    const std::uint64_t epoch = ++visitEpoch_;
    std::function<bool(ElementBase&)> walk = [&](ElementBase& node) {
        if (node.visit_ == epoch) return false;
        node.visit_ = epoch;
        path.push_back(&node);
        if (&node == &to) return true;
        for (ElementBase* next : node.dependents_)
            if (walk(*next)) return true;
        path.pop_back();
        return false;
    };
    return walk(from);
}

void ContainerCore::throwBuildCycle(const ElementBase& e) const {
    QStringList names;
    // An element that is building is on the stack, so the slice from it to the top is the chain of
    // nested builds that led back to it.
    auto start = std::find(buildStack_.begin(), buildStack_.end(), &e);
    for (auto it = start; it != buildStack_.end(); ++it) names << (*it)->name();
    names << e.name();
    throw ProviderCycleError(names.join(QStringLiteral(" -> ")));
}

void ContainerCore::valueChanged(ElementBase& e) {
    ++e.version_;
    markDependents(e);
}

void ContainerCore::invalidate(ElementBase& e) { markDirty(e, Dirty::Stale); }

void ContainerCore::markDependents(ElementBase& e) {
    for (ElementBase* dependent : e.dependents_) markDirty(*dependent, Dirty::Check);
}

void ContainerCore::markDirty(ElementBase& e, Dirty level) {
    // A mark can only rise, from Check to Stale. An element already marked is in the queue and its
    // dependents are marked, so raising it stops here.
    if (e.dirty_ >= level) return;
    const bool wasClean = e.dirty_ == Dirty::Clean;
    e.dirty_ = level;
    e.failure_ = nullptr;
    if (!wasClean) return;
    dirtyQueue_.push_back(&e);
    markDependents(e);
}

void ContainerCore::enqueue(std::function<void()> notification) { notifications_.push_back(std::move(notification)); }

void ContainerCore::flush() {
    // Keeps the depth above zero, so operations opened by bodies or listeners add to this loop
    // instead of starting a nested flush.
    ++opDepth_;
    std::vector<std::exception_ptr> reported;
    for (;;) {
        if (!dirtyQueue_.empty()) {
            ElementBase* e = dirtyQueue_.front();
            dirtyQueue_.pop_front();
            // An earlier entry may have refreshed this element already while checking its
            // dependencies.
            if (e->dirty_ == Dirty::Clean) continue;
            try {
                ensureFresh(*e);
            } catch (...) {
                // A failed update reaches the handler once, not once per dependent that meets it.
                auto error = std::current_exception();
                if (std::find(reported.begin(), reported.end(), error) == reported.end()) {
                    reported.push_back(error);
                    reportFailure(e->name(), error);
                }
            }
            continue;
        }
        // One notification runs at a time. If it changes a provider, the dirty queue is emptied
        // again before the next listener is called.
        if (!notifications_.empty()) {
            auto notification = std::move(notifications_.front());
            notifications_.pop_front();
            notification();
            continue;
        }
        break;
    }
    --opDepth_;
}

void ContainerCore::attach(ElementBase& e, std::shared_ptr<ListenerNode> node) {
    node->element = &e;
    e.listeners_.push_back(std::move(node));
}

void ContainerCore::detach(ListenerNode& node) noexcept {
    ElementBase* e = node.element;
    if (!e) return;
    Q_ASSERT(QThread::currentThread() == thread_);
    // Makes a second detach a no-op. The erase below may destroy the node, so only the saved
    // element pointer is used after it.
    node.element = nullptr;
    auto& list = e->listeners_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == &node; }),
               list.end());
    scheduleDisposeCheck(*e);
}

void ContainerCore::scheduleDisposeCheck(ElementBase& e) {
    if (!e.autoDispose() || closing_ || observed(e)) return;
    // The stored identity keeps the definition alive, so its address remains a valid key until the
    // check runs.
    disposeChecks_.push_back(e.identity_);
    if (disposeCheckPosted_) return;
    disposeCheckPosted_ = true;
    QTimer::singleShot(0, timerContext_.get(), [this] { runDisposeChecks(); });
}

void ContainerCore::runDisposeChecks() {
    disposeCheckPosted_ = false;
    if (opDepth_ > 0) {  // an event loop nested inside an operation: try again later
        disposeCheckPosted_ = true;
        QTimer::singleShot(0, timerContext_.get(), [this] { runDisposeChecks(); });
        return;
    }
    Operation op(*this);
    // Disposing an element can append its dependencies here, so a chain of unused providers goes
    // in one run. Each entry is tested again, since it may have gained a watcher or be a
    // duplicate.
    while (!disposeChecks_.empty()) {
        DefinitionPtr key = std::move(disposeChecks_.back());
        disposeChecks_.pop_back();
        ElementBase* e = find(key.get());
        if (!e || e->building_ || observed(*e)) continue;
        disposeElement(*e);
        // The queue holds raw pointers, so the element must leave it before being destroyed.
        dirtyQueue_.erase(std::remove(dirtyQueue_.begin(), dirtyQueue_.end(), e), dirtyQueue_.end());
        elements_.erase(key.get());
    }
}

void ContainerCore::disposeElement(ElementBase& e) {
    retireScope(e);
    clearDependencies(e);
    auto listeners = std::move(e.listeners_);
    e.listeners_.clear();
    for (const auto& node : listeners) {
        // Cleared before the callback, so a node that closes or resumes from there no longer
        // refers to the element.
        node->element = nullptr;
        if (!node->onElementGone) continue;
        try {
            node->onElementGone();
        } catch (...) {
            reportFailure(e.name(), std::current_exception());
        }
    }
    // Comes last, so dispose callbacks run while a notifier is still attached to its element.
    e.released();
}

void ContainerCore::disposeTree(ElementBase& e) {
    if (e.visit_ == visitEpoch_) return;
    e.visit_ = visitEpoch_;
    // A copy is needed because each dependent removes itself from the original list as it is
    // disposed.
    auto dependents = e.dependents_;
    std::sort(dependents.begin(), dependents.end(), [](auto* a, auto* b) { return a->builtSeq_ > b->builtSeq_; });
    for (ElementBase* dependent : dependents) disposeTree(*dependent);
    disposeElement(e);
}

void ContainerCore::reportFailure(const QString& name, std::exception_ptr error) {
    qCWarning(lcCore).noquote() << "provider" << name << "failed outside a read";
    reportUncaughtError(error, QStringLiteral("provider"));
}

}  // namespace detail
}  // namespace orvel
