/*
 * Compares the router's pages with the routes it has put on the stack, and pops or pushes only
 * where they differ. tracked_ holds those routes in page order, and syncing_ keeps a change made
 * in one direction from being answered in the other.
 */
#include "shell/shell/RouterStackBridge.h"

#include "shell/routing/Router.h"

namespace orvel::shell {

RouterStackBridge::RouterStackBridge(Router* router, design::PageStack* stack, QQmlComponent* page, QObject* parent)
    : QObject(parent), router_(router), stack_(stack), page_(page) {
    if (router_) connect(router_, &Router::stackChanged, this, &RouterStackBridge::sync);
    // Pages the router already holds raise no signal, so they are taken over here.
    sync();
}

design::PageRoute::Options RouterStackBridge::optionsFor(int index) const {
    const RoutePage& page = router_->pages()[index];
    design::PageRoute::Options options;
    options.kind = design::PageRoute::Kind::Page;
    options.name = page.name;
    options.component = page_;
    options.properties = {{QStringLiteral("screen"), page.screen},
                          {QStringLiteral("screenArguments"), page.screenArguments},
                          {QStringLiteral("pageArguments"), page.arguments}};
    return options;
}

void RouterStackBridge::track(const QString& key, design::PageRoute* route) {
    tracked_.append({key, route});
    connect(route, &design::PageRoute::finished, this,
            [this, route](const QVariant& result) { userPopped(route, result); });
}

void RouterStackBridge::sync() {
    if (!router_ || !stack_ || syncing_) return;
    syncing_ = true;
    const QList<RoutePage>& pages = router_->pages();
    int keep = 0;
    // Counts the leading pages that are unchanged and whose route still exists. With A, B, C
    // tracked and A, B, D in the router, keep is 2: C is popped, then D is pushed.
    while (keep < tracked_.size() && keep < pages.size() && tracked_[keep].key == pages[keep].key &&
           tracked_[keep].route)
        ++keep;
    if (keep == 0) {
        // A replaced stack shows its new first page at once.
        tracked_.clear();
        if (!pages.isEmpty()) track(pages.first().key, stack_->replaceAll(optionsFor(0)));
        keep = pages.isEmpty() ? 0 : 1;
    } else {
        while (tracked_.size() > keep) {
            const Tracked gone = tracked_.takeLast();
            // The entry has already left tracked_, and a route that was popped before is not
            // popped twice.
            if (gone.route && !gone.route->popped()) stack_->popRoute(gone.route);
        }
    }
    for (int i = keep; i < pages.size(); ++i) track(pages[i].key, stack_->push(optionsFor(i)));
    syncing_ = false;
}

void RouterStackBridge::userPopped(design::PageRoute* route, const QVariant& result) {
    // A route finished by sync() itself came from the router, so it must not pop the router again.
    if (syncing_ || !router_) return;
    for (int i = 0; i < tracked_.size(); ++i) {
        if (tracked_[i].route != route) continue;
        // Only the router's top page can be popped by the user; the router follows.
        if (i != tracked_.size() - 1) return;
        // Removed before the router pops, so that tracked_ matches the router's pages afterwards;
        // syncing_ holds off a sync() that the pop may trigger.
        tracked_.removeLast();
        syncing_ = true;
        router_->pop(result);
        syncing_ = false;
        return;
    }
}

}  // namespace orvel::shell
