#include "data/db/Database.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/async/WorkerThreads.h"
#include "data/db/DbErrors.h"

namespace orvel::data {
namespace detail {
namespace {

constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// Where results are delivered: one object per thread that submits work, living on that thread.
QObject* homeContext() {
    thread_local QObject* context = new QObject;
    return context;
}

void runTransaction(DbSession& session, const std::function<void(DbSession&)>& work) {
    Connection& c = session.connection();
    c.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work(session);
        c.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        if (c.inTransaction()) {
            try {
                c.execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // SQLite already undid the transaction.
            }
        }
        session.forgetWrites();
        throw;
    }
}

}  // namespace

struct WatchEntry {
    QSet<QString> tables;
    std::function<std::function<void()>(DbSession&)> produce;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
    bool running = false;
    bool dirty = false;
    bool ended = false;
    // Worker side: what the last run took and when it ended.
    std::chrono::microseconds cost{0};
    std::chrono::steady_clock::time_point lastEnd{};
};

class DatabaseCore : public std::enable_shared_from_this<DatabaseCore> {
public:
    explicit DatabaseCore(DatabaseOptions options) : options_(std::move(options)), home_(homeContext()) {
        workerthreads::started();
        thread_ = std::thread([this] {
            loop();
            workerthreads::ended();
        });
    }
    ~DatabaseCore() { shutdown(); }

    const DatabaseOptions& options() const { return options_; }

    // Queues `run` for the worker; `onHome` then runs on the submitting thread. A watched query's
    // run gives way to the work queued with it (see nextJob).
    void enqueue(std::function<void()> run, std::function<void()> onHome, bool stop = false,
                 std::shared_ptr<WatchEntry> watch = {}) {
        enqueueFor(homeContext(), std::move(run), std::move(onHome), stop, std::move(watch));
    }

    // Worker side: the connection, opened with its setup on first use. Throws the open error,
    // which every later job gets too.
    Connection& connection() {
        if (!connection_ && !openError_) {
            try {
                if (options_.precheck) options_.precheck();
                auto c = std::make_unique<Connection>(options_.path);
                if (options_.setup) options_.setup(*c);
                if (options_.check) {
                    c->setWriteGate([this] { awaitCheck(); });
                    workerthreads::started();
                    checkThread_ = std::thread([this] {
                        checkFile();
                        workerthreads::ended();
                    });
                }
                connection_ = std::move(c);
            } catch (...) {
                openError_ = std::current_exception();
            }
        }
        if (openError_) std::rethrow_exception(openError_);
        return *connection_;
    }

    // Worker side: a statement that met a damaged page before the check did fails the file at once.
    void failOnDamage(const std::exception_ptr& error) {
        if (!checkThread_.joinable() || !isDamage(error)) return;
        {
            std::lock_guard lock(checkMutex_);
            if (checkState_ != CheckState::running) return;
            checkState_ = CheckState::failed;
            checkError_ = error;
        }
        checkDone_.notify_all();
        checkCancelled_ = true;
        checkThread_.join();
        discardAfterFailedCheck();
    }

    // Home side.
    void notifyWrites(const std::vector<TableWrite>& writes) {
        const QSet<QString> tables = touchedTables(writes, options_.propagation);
        const auto entries = watches_;
        for (const auto& entry : entries)
            if (entry->tables.intersects(tables)) trigger(entry);
    }

    void trigger(const std::shared_ptr<WatchEntry>& entry) {
        if (entry->ended) return;
        if (entry->running) {
            entry->dirty = true;
            return;
        }
        entry->running = true;
        auto deliver = std::make_shared<std::function<void()>>();
        std::weak_ptr<DatabaseCore> weak = weak_from_this();
        enqueue(
            [this, entry, deliver] {
                try {
                    DbSession session(connection());
                    *deliver = entry->produce(session);
                } catch (...) {
                    auto error = std::current_exception();
                    failOnDamage(error);
                    auto onError = entry->onError;
                    *deliver = [onError, error] {
                        if (onError) onError(error);
                    };
                }
            },
            [weak, entry, deliver] {
                entry->running = false;
                if (entry->ended) return;
                (*deliver)();
                if (entry->dirty && !entry->ended) {
                    entry->dirty = false;
                    if (auto core = weak.lock()) core->trigger(entry);
                }
            },
            false, entry);
    }

    void addWatch(const std::shared_ptr<WatchEntry>& entry) {
        watches_.push_back(entry);
        trigger(entry);
    }

    // Home side: every watched query runs again, to meet a failure that came after its last result.
    void rerunWatches() {
        const auto entries = watches_;
        for (const auto& entry : entries) trigger(entry);
    }

    void removeWatch(const std::shared_ptr<WatchEntry>& entry) {
        entry->ended = true;
        std::erase(watches_, entry);
    }

    void endWatches(bool notify) {
        const auto entries = std::exchange(watches_, {});
        for (const auto& entry : entries) {
            entry->ended = true;
            if (notify && entry->onDone) entry->onDone();
        }
    }

    bool closed = false;
    std::shared_ptr<ValueState<void>> closeState;

    void shutdown() {
        if (!thread_.joinable()) return;
        // A write waiting for the file check fails at once.
        checkCancelled_ = true;
        if (!stopQueued_) enqueue([] {}, {}, true);
        thread_.join();
        if (checkThread_.joinable()) checkThread_.join();
    }

    void markStopQueued() { stopQueued_ = true; }

private:
    struct Job {
        std::function<void()> run;
        std::function<void()> onHome;
        QObject* home;
        bool stop;
        std::shared_ptr<WatchEntry> watch;  // a watched query's run
        std::chrono::steady_clock::time_point readyAt{};
    };

    // The next job to run. A watched query that took long waits, while other work runs, until three
    // times its last cost has passed since it last ended: re-read after every write, a slow query
    // then takes at most about a quarter of the worker and never holds up the writes. A close
    // runs the waiting queries first.
    Job nextJob() {
        std::unique_lock lock(mutex_);
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            if (!deferred_.empty() && deferred_.front().readyAt <= now) return popDeferred();
            if (!queue_.empty()) {
                if (queue_.front().stop && !deferred_.empty()) return popDeferred();
                Job job = std::move(queue_.front());
                queue_.pop_front();
                if (job.watch && job.watch->cost >= kSlowWatch) {
                    job.readyAt = job.watch->lastEnd + 3 * job.watch->cost;
                    if (job.readyAt > now) {
                        deferred_.push_back(std::move(job));
                        std::stable_sort(deferred_.begin(), deferred_.end(),
                                         [](const Job& x, const Job& y) { return x.readyAt < y.readyAt; });
                        continue;
                    }
                }
                return job;
            }
            if (deferred_.empty())
                wake_.wait(lock, [this] { return !queue_.empty(); });
            else
                wake_.wait_until(lock, deferred_.front().readyAt, [this] { return !queue_.empty(); });
        }
    }

    void enqueueFor(QObject* home, std::function<void()> run, std::function<void()> onHome, bool stop = false,
                    std::shared_ptr<WatchEntry> watch = {}) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(Job{std::move(run), std::move(onHome), home, stop, watch});
        }
        wake_.notify_one();
    }

    enum class CheckState { running, passed, failed };

    // The check's own thread.
    void checkFile() {
        std::unique_ptr<Connection> c;
        std::exception_ptr error;
        try {
            c = options_.openCheck();
            c->setCancelFlag(&checkCancelled_);
            options_.check(*c);
        } catch (...) {
            error = checkCancelled_ ? std::make_exception_ptr(DbStateError(QStringLiteral("The database is closed")))
                                    : std::current_exception();
        }
        bool failed;
        {
            std::lock_guard lock(checkMutex_);
            // A damaged page the worker met first already decided it.
            if (checkState_ == CheckState::running) {
                checkState_ = error ? CheckState::failed : CheckState::passed;
                checkError_ = error;
            }
            failed = checkState_ == CheckState::failed;
            // Kept open until the worker has closed its own connection: while this one holds the
            // file, that close cannot fold the log into it.
            if (failed) checkConnection_ = std::move(c);
        }
        checkDone_.notify_all();
        c.reset();
        if (!failed) return;
        std::weak_ptr<DatabaseCore> weak = weak_from_this();
        enqueueFor(
            home_, [this] { discardAfterFailedCheck(); },
            [weak] {
                if (auto core = weak.lock()) core->rerunWatches();
            });
    }

    // Worker side: the write gate.
    void awaitCheck() {
        std::unique_lock lock(checkMutex_);
        checkDone_.wait(lock, [this] { return checkState_ != CheckState::running; });
        if (checkState_ == CheckState::failed) std::rethrow_exception(checkError_);
    }

    static bool isDamage(const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const SqlError& e) {
            return e.code() == kSqliteCorrupt || e.code() == kSqliteNotADatabase;
        } catch (...) {
            return false;
        }
    }

    // Worker side: the connection goes without writing, and every later job gets the check's error.
    void discardAfterFailedCheck() {
        std::unique_ptr<Connection> check;
        {
            std::lock_guard lock(checkMutex_);
            if (!openError_) openError_ = checkError_;
            check = std::move(checkConnection_);
        }
        connection_.reset();
        check.reset();
    }

    Job popDeferred() {
        Job job = std::move(deferred_.front());
        deferred_.pop_front();
        return job;
    }

    void loop() {
        for (;;) {
            Job job = nextJob();
            if (job.stop) {
                closeConnection();
            } else if (job.watch) {
                openQuietly();  // the cost of a query leaves out opening the file
                const auto started = std::chrono::steady_clock::now();
                job.run();
                job.watch->lastEnd = std::chrono::steady_clock::now();
                job.watch->cost = std::chrono::duration_cast<std::chrono::microseconds>(job.watch->lastEnd - started);
            } else {
                job.run();
            }
            if (job.onHome) QMetaObject::invokeMethod(job.home, std::move(job.onHome), Qt::QueuedConnection);
            if (job.stop) return;
        }
    }

    void openQuietly() {
        try {
            connection();
        } catch (...) {
            // The job itself reports it.
        }
    }

    void closeConnection() {
        if (checkThread_.joinable()) {
            checkCancelled_ = true;
            checkThread_.join();
        }
        if (options_.check) {
            bool passed;
            {
                std::lock_guard lock(checkMutex_);
                passed = checkState_ == CheckState::passed;
            }
            if (!passed) {
                discardAfterFailedCheck();
                return;
            }
        }
        if (connection_ && options_.teardown) {
            try {
                options_.teardown(*connection_);
            } catch (...) {
                // The connection closes all the same; the log is folded in at the next open.
            }
        }
        connection_.reset();
    }

    DatabaseOptions options_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopQueued_ = false;
    // Below this a watched query runs as soon as it is reached.
    static constexpr std::chrono::microseconds kSlowWatch{10'000};
    std::deque<Job> deferred_;
    // Worker side.
    std::unique_ptr<Connection> connection_;
    std::exception_ptr openError_;
    // Home side.
    std::vector<std::shared_ptr<WatchEntry>> watches_;
    QObject* home_;
    // The file check.
    std::thread checkThread_;
    std::atomic<bool> checkCancelled_{false};
    std::mutex checkMutex_;
    std::condition_variable checkDone_;
    CheckState checkState_ = CheckState::running;
    std::exception_ptr checkError_;
    std::unique_ptr<Connection> checkConnection_;
};

}  // namespace detail

WatchHandle& WatchHandle::operator=(WatchHandle&& other) noexcept {
    if (this != &other) {
        cancel();
        core_ = std::move(other.core_);
        entry_ = std::move(other.entry_);
    }
    return *this;
}

void WatchHandle::cancel() {
    auto entry = entry_.lock();
    if (!entry) return;
    entry->ended = true;
    if (auto core = core_.lock()) core->removeWatch(entry);
    entry_.reset();
}

bool WatchHandle::active() const {
    auto entry = entry_.lock();
    return entry && !entry->ended;
}

Database::Database(DatabaseOptions options) : core_(std::make_shared<detail::DatabaseCore>(std::move(options))) {}

Database::~Database() {
    core_->closed = true;
    core_->endWatches(false);
    core_->shutdown();
}

const QString& Database::path() const { return core_->options().path; }

bool Database::isClosed() const { return core_->closed; }

void Database::submit(Work work, std::shared_ptr<detail::CallState> state, bool transactional) {
    if (core_->closed) {
        state->error = std::make_exception_ptr(DbStateError(QStringLiteral("The database is closed")));
        state->done = true;
        return;
    }
    auto* core = core_.get();
    std::weak_ptr<detail::DatabaseCore> weak = core_;
    core_->enqueue(
        [core, work = std::move(work), state, transactional] {
            try {
                DbSession session(core->connection());
                try {
                    if (transactional)
                        detail::runTransaction(session, work);
                    else
                        work(session);
                } catch (...) {
                    state->writes = session.writes();
                    throw;
                }
                state->writes = session.writes();
            } catch (...) {
                state->error = std::current_exception();
                core->failOnDamage(state->error);
            }
        },
        [weak, state] {
            if (auto c = weak.lock(); c && !state->writes.empty()) c->notifyWrites(state->writes);
            state->finish();
        });
}

WatchHandle Database::addWatch(QSet<QString> tables, Producer produce, std::function<void(std::exception_ptr)> onError,
                               std::function<void()> onDone) {
    auto entry = std::make_shared<detail::WatchEntry>();
    entry->tables = std::move(tables);
    entry->produce = std::move(produce);
    entry->onError = std::move(onError);
    entry->onDone = std::move(onDone);
    if (core_->closed) {
        entry->ended = true;
        return {};
    }
    core_->addWatch(entry);
    return WatchHandle(core_, entry);
}

QCoro::Task<> Database::close() {
    // Kept alive here: the owner may drop the database while the close is under way.
    std::shared_ptr<detail::DatabaseCore> core = core_;
    if (!core->closeState) {
        core->closed = true;
        core->endWatches(true);
        auto state = std::make_shared<detail::ValueState<void>>();
        core->closeState = state;
        core->markStopQueued();
        core->enqueue([] {}, [state] { state->finish(); }, true);
    }
    detail::CallAwaiter<void> awaiter{core->closeState};
    co_await awaiter;
    core->shutdown();
}

}  // namespace orvel::data
