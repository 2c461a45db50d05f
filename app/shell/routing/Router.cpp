/*
 * Turns locations into a stack of pages and announces each change to it. A navigation runs the
 * redirect chain, resolves the result in the route table, then replaces the stack or appends to
 * it; stackChanged goes out once pages_ and slots_ agree again. The two lists change together,
 * index by index: a pushed page has a slot its coroutine waits on, a page that was gone to has
 * null. Popping or replacing a pushed page completes its slot after the signals, and the waiter
 * resumes later from the event loop.
 */
#include "shell/routing/Router.h"

#include <QCoreApplication>
#include <QSet>

#include "core/async/Spawn.h"
#include "core/screens/ScreenRegistry.h"
#include "shell/ShellLog.h"

namespace orvel::shell {

Router::Router(const RouteTable& table, Redirect redirect, const QString& initialLocation, QObject* parent)
    : QObject(parent), table_(table), redirect_(std::move(redirect)) {
    // Filled before the first go(), because replaceStack writes into branchLocations_ at the
    // page's branch index.
    for (const ShellBranch& branch : table_.branches()) branchLocations_.append(branch.root);
    // go() fails here only when the redirect chain does; the not-found page then keeps the stack
    // non-empty, which top() relies on. Nothing can be connected yet, so signals sent during
    // construction reach no one.
    if (!go(initialLocation.isEmpty() ? QStringLiteral("/") : initialLocation)) {
        RoutePage failed;
        failed.location = initialLocation;
        failed.name = QStringLiteral("not-found");
        failed.screen = QString::fromLatin1(kNotFoundScreen);
        replaceStack(failed);
    }
}

Router::~Router() {
    for (const auto& slot : std::as_const(slots_))
        if (slot) complete(slot, {});
}

// Follows the redirect until it returns nothing or the same location. With kRedirectLimit at 5,
// the fifth redirect is still followed and a sixth gives "too many redirects"; A to B to A stops
// earlier, because A is already in seen.
std::optional<QString> Router::applyRedirects(const QString& location, QString* error) const {
    QString current = location;
    QSet<QString> seen{current};
    for (int redirects = 0;; ++redirects) {
        const std::optional<QString> next = redirect_ ? redirect_(parseLocation(current)) : std::nullopt;
        if (!next || *next == current) return current;
        if (redirects == kRedirectLimit) {
            if (error) *error = QStringLiteral("too many redirects");
            return std::nullopt;
        }
        if (seen.contains(*next)) {
            if (error) *error = QStringLiteral("redirect loop");
            return std::nullopt;
        }
        seen.insert(*next);
        current = *next;
    }
}

std::optional<RoutePage> Router::pageFor(const QString& location) {
    QString error;
    const std::optional<QString> target = applyRedirects(location, &error);
    if (!target) {
        qCWarning(lcShell) << "navigation failed:" << error;
        emit navigationFailed(location, error);
        return std::nullopt;
    }
    // An unknown location still yields a page, so go() returns true for it; only a failed redirect
    // chain gives none. Its branch stays -1, so push() stacks it like an ordinary page.
    std::optional<RoutePage> page = table_.resolve(*target);
    if (!page) {
        RoutePage missing;
        missing.location = *target;
        missing.name = QStringLiteral("not-found");
        missing.screen = QString::fromLatin1(kNotFoundScreen);
        page = missing;
    }
    return page;
}

void Router::replaceStack(RoutePage page) {
    // Taken out first, so that the waiters are completed only after the new stack is in place and
    // announced.
    const auto oldSlots = std::exchange(slots_, {});
    const int previousTab = currentTab_;
    // The tab shell stays the same page while only its branch changes.
    const bool shellStays = page.branch >= 0 && !pages_.isEmpty() && pages_.first().branch >= 0;
    page.key = shellStays ? pages_.first().key : QStringLiteral("page-%1").arg(++nextKey_);
    if (page.branch >= 0) {
        currentTab_ = page.branch;
        branchLocations_[page.branch] = page.location;
    }
    pages_ = {page};
    slots_ = {nullptr};
    emit stackChanged();
    if (currentTab_ != previousTab) emit currentTabChanged(currentTab_);
    for (const auto& slot : oldSlots)
        if (slot) complete(slot, {});
}

bool Router::go(const QString& location) {
    std::optional<RoutePage> page = pageFor(location);
    if (!page) return false;
    replaceStack(std::move(*page));
    return true;
}

QCoro::Task<QVariant> Router::push(const QString& location) {
    std::optional<RoutePage> page = pageFor(location);
    if (!page) co_return QVariant();
    // A push that the redirect sends to the page already on top adds no copy of it.
    if (page->location != location && !pages_.isEmpty() && page->location == top().location) co_return QVariant();
    if (page->branch >= 0) {
        replaceStack(std::move(*page));
        co_return QVariant();
    }
    // A new number for each push, so the same location pushed twice gives two distinct pages.
    page->key = QStringLiteral("page-%1").arg(++nextKey_);
    auto slot = std::make_shared<PopSlot>();
    pages_.append(std::move(*page));
    slots_.append(slot);
    emit stackChanged();
    // A named awaiter (GCC 12: core/async/Spawn.cpp).
    PopAwaiter awaiter{slot};
    // If a stackChanged listener has already popped the page, the slot is done and the await
    // returns its result without suspending.
    co_return co_await awaiter;
}

void Router::pushLocation(const QString& location) {
    // The router and location are parameters, not captures: a coroutine copies its parameters into
    // its frame, while captures would die with the temporary lambda.
    spawn([](Router* router, QString location) -> QCoro::Task<> { co_await router->push(location); }(this, location));
}

bool Router::pop(const QVariant& result) {
    if (pages_.size() <= 1) return false;
    pages_.removeLast();
    const auto slot = slots_.takeLast();
    emit stackChanged();
    if (slot) complete(slot, result);
    return true;
}

void Router::switchTab(int index) {
    if (index < 0 || index >= branchLocations_.size()) return;
    const bool shellShown = !pages_.isEmpty() && pages_.first().branch >= 0;
    if (shellShown && index == currentTab_) {
        const QString root = table_.branches()[index].root;
        if (branchLocations_[index] != root) {
            go(root);
        } else {
            emit branchReset(index);
        }
        return;
    }
    // Goes to the branch's last stored location, through the redirect like any other navigation.
    go(branchLocations_[index]);
}

void Router::refresh() {
    if (pages_.isEmpty()) return;
    const QString current = top().location;
    QString error;
    const std::optional<QString> target = applyRedirects(current, &error);
    // A failed chain leaves the stack as it was. An unchanged target does nothing either, so
    // pushed pages and their waiters survive the refresh.
    if (!target) {
        qCWarning(lcShell) << "redirect after refresh failed:" << error;
        emit navigationFailed(current, error);
        return;
    }
    if (*target != current) go(*target);
}

QVariantList Router::pagesForView() const {
    QVariantList list;
    for (const RoutePage& page : pages_) {
        QVariantMap entry;
        entry.insert(QStringLiteral("key"), page.key);
        entry.insert(QStringLiteral("name"), page.name);
        entry.insert(QStringLiteral("screen"), page.screen);
        entry.insert(QStringLiteral("location"), page.location);
        entry.insert(QStringLiteral("branch"), page.branch);
        entry.insert(QStringLiteral("arguments"), page.arguments);
        entry.insert(QStringLiteral("screenArguments"), page.screenArguments);
        list.append(entry);
    }
    return list;
}

void Router::complete(const std::shared_ptr<PopSlot>& slot, const QVariant& result) {
    // A slot completes once. With no waiter yet, await_ready finds done set and the stored result
    // is returned.
    if (slot->done) return;
    slot->done = true;
    slot->result = result;
    if (auto waiter = std::exchange(slot->waiter, {})) {
        // Resumed from the event loop, never from inside a navigation.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter]() { waiter.resume(); }, Qt::QueuedConnection);
    }
}

bool Router::hasScreen(const QString& location) const {
    const std::optional<RoutePage> page = table_.resolve(location);
    return page && ScreenRegistry::instance().isRegistered(page->screen);
}

QStringList Router::pageNames() const {
    QStringList names;
    for (const RoutePage& page : pages_) names << page.name;
    return names;
}

}  // namespace orvel::shell
