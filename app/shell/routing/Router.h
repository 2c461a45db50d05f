#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariant>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

#include "core/navigation/Location.h"
#include "core/navigation/Navigator.h"
#include "shell/routing/RouteTable.h"

namespace orvel::shell {

// The application's one router: a stack of pages over the route table, with a tab shell whose four
// branches keep their locations, and a redirect run before every navigation and on refresh().
class Router : public QObject, public Navigator {
    Q_OBJECT
    Q_PROPERTY(int currentTab READ currentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QString location READ currentLocation NOTIFY stackChanged)
    Q_PROPERTY(QVariantList pages READ pagesForView NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
public:
    // Where a location leads instead (none: stay). Called with each location of a redirect chain.
    using Redirect = std::function<std::optional<QString>(const Location& location)>;
    static constexpr int kRedirectLimit = 5;
    static constexpr const char* kNotFoundScreen = "NotFoundScreen";

    Router(const RouteTable& table, Redirect redirect, const QString& initialLocation = QStringLiteral("/"),
           QObject* parent = nullptr);
    ~Router() override;

    // Replaces the stack with the page of `location`. False when its redirect chain fails.
    bool go(const QString& location) override;
    // Puts the page of `location` on top; completes with the pop result once it is popped (or none when
    // the stack is replaced). A tab root is gone to instead and completes at once.
    QCoro::Task<QVariant> push(const QString& location) override;
    // Removes the top page; false when only one page is left.
    bool pop(const QVariant& result = {}) override;
    // Shows a branch of the tab shell; the current branch returns to its root instead.
    void switchTab(int index);
    // Runs the redirect again for the current location (the session changed).
    void refresh();

    // The final location after redirects, or none with `error` set (too many redirects or a loop).
    std::optional<QString> applyRedirects(const QString& location, QString* error = nullptr) const;

    const QList<RoutePage>& pages() const { return pages_; }
    const RoutePage& top() const { return pages_.last(); }
    int depth() const { return int(pages_.size()); }
    int currentTab() const { return currentTab_; }
    QString currentLocation() const override { return pages_.isEmpty() ? QString() : top().location; }
    bool hasScreen(const QString& location) const override;
    QStringList pageNames() const override;
    QString branchLocation(int index) const { return branchLocations_.value(index); }
    QVariantList pagesForView() const;

    Q_INVOKABLE void goTo(const QString& location) { go(location); }
    Q_INVOKABLE void pushLocation(const QString& location) override;
    Q_INVOKABLE bool popPage() { return pop(); }
    Q_INVOKABLE void selectTab(int index) { switchTab(index); }

signals:
    void stackChanged();
    void currentTabChanged(int index);
    void branchReset(int index);
    void navigationFailed(const QString& location, const QString& reason);

private:
    struct PopSlot {
        bool done = false;
        QVariant result;
        std::coroutine_handle<> waiter;
    };
    struct PopAwaiter {
        std::shared_ptr<PopSlot> slot;
        bool await_ready() const noexcept { return slot->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { slot->waiter = handle; }
        QVariant await_resume() const { return slot->result; }
    };

    std::optional<RoutePage> pageFor(const QString& location);
    void replaceStack(RoutePage page);
    static void complete(const std::shared_ptr<PopSlot>& slot, const QVariant& result);

    const RouteTable& table_;
    Redirect redirect_;
    QList<RoutePage> pages_;
    QList<std::shared_ptr<PopSlot>> slots_;  // parallel to pages_; null for pages that were gone to
    QStringList branchLocations_;
    int currentTab_ = 0;
    quint64 nextKey_ = 0;
};

}  // namespace orvel::shell
