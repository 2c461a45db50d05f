/*
 * Keeps routes from bottom to top as a list model and drives their enter and leave animations. A
 * push appends a route and brings it to 1. A pop marks the route, reports its result and runs it
 * back to 0, and the Dismissed status then leads to remove(), which takes the row out. Controller
 * changes reach updateTransitions(), which recomputes all routes, since a page also moves with the
 * page above it. During a user gesture the curves are linear, and a popped route is left to the
 * gesture.
 */
#include "design/motion/PageStack.h"

#include <algorithm>

#include "design/motion/MotionPolicy.h"

namespace orvel::design {
namespace {

qint64 enterMs(PageRoute::Kind kind) {
    switch (kind) {
        case PageRoute::Kind::Page:
            return PageStack::kPageEnterMs;
        case PageRoute::Kind::Sheet:
            return PageStack::kSheetEnterMs;
        case PageRoute::Kind::Dialog:
            return PageStack::kDialogMs;
        case PageRoute::Kind::Overlay:
            // The setting is read at each call, so a change applies from the next overlay
            // animation on. The other kinds keep their durations.
            return MotionPolicy::instance().reduced() ? 0 : PageStack::kOverlayEnterMs;
    }
    return PageStack::kPageEnterMs;
}

qint64 leaveMs(PageRoute::Kind kind) {
    switch (kind) {
        case PageRoute::Kind::Page:
            return PageStack::kPageLeaveMs;
        case PageRoute::Kind::Sheet:
            return PageStack::kSheetLeaveMs;
        case PageRoute::Kind::Dialog:
            return PageStack::kDialogMs;
        case PageRoute::Kind::Overlay:
            return MotionPolicy::instance().reduced() ? 0 : PageStack::kOverlayLeaveMs;
    }
    return PageStack::kPageLeaveMs;
}

// Every stack alive, and the order routes were pushed in across them.
std::vector<PageStack*>& liveStacks() {
    // Created on first use, so it exists before the first stack registers itself.
    static std::vector<PageStack*> stacks;
    return stacks;
}
// push() increments before use, so real orders start at 1 and dismissTopModal() can use 0 for none
// found.
quint64 nextPushOrder = 0;

}  // namespace

PageStack::PageStack(QObject* parent) : QAbstractListModel(parent) { liveStacks().push_back(this); }

PageStack::~PageStack() {
    std::erase(liveStacks(), this);
    // Deleting a route can emit finished, and a handler may call back into this stack. With the
    // flag set and routes_ already emptied, remove() then does nothing.
    tearingDown_ = true;
    auto routes = std::move(routes_);
    routes_.clear();
    for (PageRoute* r : routes) delete r;
}

int PageStack::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows of a list have no children.
    return parent.isValid() ? 0 : static_cast<int>(routes_.size());
}

QVariant PageStack::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || role != RouteRole) return {};
    return QVariant::fromValue(routes_[static_cast<size_t>(index.row())]);
}

QHash<int, QByteArray> PageStack::roleNames() const { return {{RouteRole, "route"}}; }

void PageStack::adopt(PageRoute* route) {
    route->stack_ = this;
    // Both connections use the stack as context, which lets remove() cut them together with
    // disconnect(this).
    connect(&route->controller(), &AnimationController::valueChanged, this, [this]() { updateTransitions(); });
    connect(&route->controller(), &AnimationController::statusChanged, this,
            [this, route](AnimationStatus status) { onRouteStatus(route, status); });
}

PageRoute* PageStack::push(PageRoute::Options options) {
    // Read before the new route is added. Leaving routes do not count, so a push above nothing but
    // popped routes also shows at once.
    const bool first = currentRoute() == nullptr;
    auto* route = new PageRoute(std::move(options), this);
    adopt(route);
    route->pushOrder_ = ++nextPushOrder;
    const int row = rowCount();
    // The model must announce the row before the vector changes, and the row is the old count
    // because routes are appended.
    beginInsertRows({}, row, row);
    routes_.push_back(route);
    endInsertRows();
    emit countChanged();
    if (first)
        route->controller().setValue(1.0);
    else
        route->controller().animateTo(1.0, enterMs(route->kind()));
    updateTransitions();
    notifyCurrent();
    return route;
}

PageRoute* PageStack::pushPage(QQmlComponent* component, const QVariantMap& properties, const QString& name) {
    PageRoute::Options o;
    o.kind = PageRoute::Kind::Page;
    o.component = component;
    o.properties = properties;
    o.name = name;
    return push(std::move(o));
}

PageRoute* PageStack::pushSheet(QQmlComponent* component, const QVariantMap& options) {
    PageRoute::Options o;
    o.kind = PageRoute::Kind::Sheet;
    o.component = component;
    o.properties = options.value(QStringLiteral("properties")).toMap();
    o.fullHeight = options.value(QStringLiteral("fullHeight")).toBool();
    o.showHandle = options.value(QStringLiteral("showHandle")).toBool();
    o.backgroundColor = options.value(QStringLiteral("backgroundColor"));
    return push(std::move(o));
}

PageRoute* PageStack::pushDialog(QQmlComponent* component, const QVariantMap& properties) {
    return pushOf(PageRoute::Kind::Dialog, component, properties);
}

PageRoute* PageStack::pushOverlay(QQmlComponent* component, const QVariantMap& properties) {
    return pushOf(PageRoute::Kind::Overlay, component, properties);
}

PageRoute* PageStack::pushOf(PageRoute::Kind kind, QQmlComponent* component, const QVariantMap& properties) {
    PageRoute::Options o;
    o.kind = kind;
    o.component = component;
    o.properties = properties;
    return push(std::move(o));
}

// Routes not yet popped finish with an empty result, and none plays its leave animation. Since the
// stack is then empty, the new route shows at once.
PageRoute* PageStack::replaceAll(PageRoute::Options options) {
    while (!routes_.empty()) remove(routes_.back());
    return push(std::move(options));
}

bool PageStack::pop(const QVariant& result) { return popRoute(currentRoute(), result); }

bool PageStack::maybePop(const QVariant& result) {
    PageRoute* top = currentRoute();
    // The handlesPopItself check is what sets this apart from pop(), which ignores that flag.
    if (!top || top->handlesPopItself() || !top->canBePopped()) return false;
    return pop(result);
}

bool PageStack::dismissTopModal() {
    PageStack* owner = nullptr;
    quint64 latest = 0;
    for (PageStack* stack : liveStacks()) {
        PageRoute* top = stack->currentRoute();
        // Only a stack's current route is considered, so a sheet beneath a page is passed over.
        if (!top || top->kind() == PageRoute::Kind::Page) continue;
        const quint64 order = top->pushOrder_;
        // Orders are shared by all stacks: of two modals with orders 4 and 7, the one with 7 is
        // chosen.
        if (order > latest) {
            latest = order;
            owner = stack;
        }
    }
    if (!owner) return false;
    owner->maybePop();
    return true;
}

bool PageStack::canPop() const {
    PageRoute* top = currentRoute();
    return top && top->canBePopped();
}

bool PageStack::popRoute(PageRoute* route, const QVariant& result) {
    if (!route || route != currentRoute() || !route->canBePopped()) return false;
    // Must come before the leave starts, because onRouteStatus() removes only routes already
    // marked as popped. It also delivers the result before the animation ends.
    route->markPopped(result);
    // While a finger drives the page it also finishes the leave; otherwise the stack animates it out.
    if (!userGestureInProgress()) startLeaving(route);
    updateTransitions();
    notifyCurrent();
    return true;
}

void PageStack::startLeaving(PageRoute* route) {
    // A route already off screen has nothing to animate, so it is removed here instead of waiting
    // for a status change.
    if (route->controller().status() == AnimationStatus::Dismissed) {
        remove(route);
        return;
    }
    route->controller().animateTo(0.0, leaveMs(route->kind()));
}

void PageStack::onRouteStatus(PageRoute* route, AnimationStatus status) {
    // Dismissed alone is not enough: a route that was not popped stays in the stack.
    if (route->popped() && status == AnimationStatus::Dismissed) {
        remove(route);
        return;
    }
    updateTransitions();
}

void PageStack::remove(PageRoute* route) {
    if (tearingDown_) return;
    const int row = indexOf(route);
    // A route already taken out gives -1, so a repeated call changes nothing.
    if (row < 0) return;
    beginRemoveRows({}, row, row);
    routes_.erase(routes_.begin() + row);
    endRemoveRows();
    emit countChanged();
    // The route lives on until deleteLater() takes effect, so its controller must stop reaching
    // this stack now.
    route->controller().disconnect(this);
    // Has an effect only for a route that was never popped; a popped one has already sent its
    // result.
    route->finishOnce({});
    route->stack_ = nullptr;
    // Deletion is deferred because this can run inside a signal of the route's own controller.
    route->deleteLater();
    updateTransitions();
    notifyCurrent();
}

PageRoute* PageStack::currentRoute() const {
    // Walks down from the top past leaving routes: with A, B and a popped C, the result is B.
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it)
        if (!(*it)->popped()) return *it;
    return nullptr;
}

int PageStack::indexOf(const PageRoute* route) const {
    auto it = std::find(routes_.begin(), routes_.end(), route);
    return it == routes_.end() ? -1 : static_cast<int>(it - routes_.begin());
}

void PageStack::didStartUserGesture() {
    // A count rather than a flag, so overlapping gestures signal only at the first start and the
    // last stop.
    ++gestureDepth_;
    if (gestureDepth_ == 1) {
        emit userGestureInProgressChanged();
        updateTransitions();
    }
}

void PageStack::didStopUserGesture() {
    // A stop without a start is ignored, which keeps the depth from going below zero.
    if (gestureDepth_ == 0) return;
    --gestureDepth_;
    if (gestureDepth_ > 0) return;
    emit userGestureInProgressChanged();
    updateTransitions();
    // A page popped under a finger whose animation was cut short still leaves.
    std::vector<PageRoute*> stranded;
    // Collected first, because startLeaving() can erase from routes_ during the loop. Each one is
    // looked up again before use, as an earlier removal may have run handlers that took it out.
    for (PageRoute* r : routes_)
        if (r->popped() && !r->controller().isAnimating()) stranded.push_back(r);
    for (PageRoute* r : stranded)
        if (indexOf(r) >= 0) startLeaving(r);
}

void PageStack::updateTransitions() {
    const bool linear = userGestureInProgress();
    if (linear != lastLinear_) {
        // The curves are rebuilt whenever the gesture flag flips.
        lastLinear_ = linear;
        for (PageRoute* r : routes_) {
            r->primaryCurve_.reset();
            r->secondaryCurve_.reset();
        }
    }
    for (size_t i = 0; i < routes_.size(); ++i) {
        PageRoute* r = routes_[i];
        // Only the direct neighbour counts: in page, sheet, page, the lowest page has the sheet
        // above it and gets a secondary value of 0.
        const PageRoute* above = i + 1 < routes_.size() ? routes_[i + 1] : nullptr;
        // Only a page above moves the page below; sheets and dialogs cover it in place.
        const PageRoute* source =
            above && above->kind() == PageRoute::Kind::Page && r->kind() == PageRoute::Kind::Page ? above : nullptr;
        // A new source starts with a fresh curve, so nothing kept for the former page carries
        // over. The stored pointer is only compared, never followed.
        if (source != r->secondarySource_) {
            r->secondaryCurve_.reset();
            r->secondarySource_ = source;
        }
        const double primary = r->primaryCurve_.apply(r->controller().value(), r->controller().status(), linear);
        const double secondary =
            source ? r->secondaryCurve_.apply(source->controller().value(), source->controller().status(), linear)
                   : 0.0;
        r->applyTransition(pageTransitionFromCurved(primary, secondary));
    }
}

void PageStack::notifyCurrent() {
    PageRoute* now = currentRoute();
    // Each route is told, since a push or pop changes the current state of more than one.
    for (PageRoute* r : routes_) emit r->stateChanged();
    if (now != lastCurrent_) {
        lastCurrent_ = now;
        emit currentRouteChanged();
    }
}

}  // namespace orvel::design
