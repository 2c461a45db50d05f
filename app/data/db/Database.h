#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "data/db/DbSession.h"
#include "data/db/WritePropagation.h"

namespace orvel::data {

namespace detail {

// The outcome of one job, completed on the thread that submitted it.
struct CallState {
    std::exception_ptr error;
    std::vector<TableWrite> writes;
    bool done = false;
    std::coroutine_handle<> waiter;
    void finish() {
        done = true;
        if (auto h = std::exchange(waiter, {})) h.resume();
    }
};

template <class T>
struct ValueState : CallState {
    std::optional<T> value;
};
template <>
struct ValueState<void> : CallState {};

template <class T>
struct CallAwaiter {
    std::shared_ptr<ValueState<T>> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    T await_resume() {
        if (state->error) std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) return std::move(*state->value);
    }
};

class DatabaseCore;
struct WatchEntry;

}  // namespace detail

struct DatabaseOptions {
    QString path;
    // Checks that run before the file is opened (a malformed key, for one).
    std::function<void()> precheck;
    // Runs once on the new connection, before the first statement: keying, schema, pragmas.
    std::function<void(Connection&)> setup;
    // Runs on the open connection when the database closes, before the connection goes; left out
    // when the file check has not passed.
    std::function<void(Connection&)> teardown;
    // Reads the whole file through on a read-only connection of its own (`openCheck`, then
    // `check`, which throws when the file is damaged), on a thread of its own once `setup` has
    // run, while reads go on. Until it has passed, a statement that would change the file waits
    // for it; when it fails, that statement and every later one fail with its error, each watched
    // query runs again to meet it, and the connection closes without writing.
    std::function<std::unique_ptr<Connection>()> openCheck;
    std::function<void(Connection&)> check;
    std::vector<PropagationRule> propagation;
};

// Ends a watched query when destroyed or cancelled.
class WatchHandle {
public:
    WatchHandle() = default;
    WatchHandle(std::weak_ptr<detail::DatabaseCore> core, std::weak_ptr<detail::WatchEntry> entry)
        : core_(std::move(core)), entry_(std::move(entry)) {}
    WatchHandle(WatchHandle&&) noexcept = default;
    WatchHandle& operator=(WatchHandle&& other) noexcept;
    ~WatchHandle() { cancel(); }
    void cancel();
    bool active() const;

private:
    std::weak_ptr<detail::DatabaseCore> core_;
    std::weak_ptr<detail::WatchEntry> entry_;
};

// A database file served by one worker thread that runs every statement and transaction one at a
// time. The file is opened, and `setup` runs, before the first statement. Results come back on the
// thread that asked. Watched queries run again after each committed write that touched one of
// their tables (widened by the propagation rules). Closing ends the watched queries first, then
// the connection.
class Database {
public:
    explicit Database(DatabaseOptions options);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const;
    bool isClosed() const;

    // Runs `fn(DbSession&)` on the worker; each statement commits on its own.
    template <class F>
    auto run(F fn) -> QCoro::Task<std::invoke_result_t<F&, DbSession&>> {
        return call<std::invoke_result_t<F&, DbSession&>>(std::move(fn), false);
    }
    // Runs `fn(DbSession&)` as one transaction: all of it, or none when it throws.
    template <class F>
    auto transaction(F fn) -> QCoro::Task<std::invoke_result_t<F&, DbSession&>> {
        return call<std::invoke_result_t<F&, DbSession&>>(std::move(fn), true);
    }

    // Runs `query` now and again after every write that touches `tables`; `onData` gets each
    // result, `onError` each failure, `onDone` the end when the database closes.
    template <class T>
    WatchHandle watch(QSet<QString> tables, std::function<T(DbSession&)> query, std::function<void(const T&)> onData,
                      std::function<void(std::exception_ptr)> onError = {}, std::function<void()> onDone = {}) {
        auto produce = [query = std::move(query), onData = std::move(onData)](DbSession& s) -> std::function<void()> {
            auto value = std::make_shared<T>(query(s));
            return [value, onData] { onData(*value); };
        };
        return addWatch(std::move(tables), std::move(produce), std::move(onError), std::move(onDone));
    }

    // Ends every watched query (each gets onDone), then closes the connection after the work
    // already queued. Later calls fail with DbStateError.
    QCoro::Task<> close();

private:
    using Work = std::function<void(DbSession&)>;
    using Producer = std::function<std::function<void()>(DbSession&)>;

    template <class R, class F>
    QCoro::Task<R> call(F fn, bool transactional) {
        auto state = std::make_shared<detail::ValueState<R>>();
        Work work = [fn = std::move(fn), state](DbSession& session) mutable {
            if constexpr (std::is_void_v<R>)
                fn(session);
            else
                state->value.emplace(fn(session));
        };
        submit(std::move(work), state, transactional);
        // A named awaiter (GCC 12: core/async/Spawn.cpp).
        detail::CallAwaiter<R> awaiter{std::move(state)};
        if constexpr (std::is_void_v<R>) {
            co_await awaiter;
        } else {
            R result = co_await awaiter;
            co_return result;
        }
    }

    void submit(Work work, std::shared_ptr<detail::CallState> state, bool transactional);
    WatchHandle addWatch(QSet<QString> tables, Producer produce, std::function<void(std::exception_ptr)> onError,
                         std::function<void()> onDone);

    std::shared_ptr<detail::DatabaseCore> core_;
};

}  // namespace orvel::data
