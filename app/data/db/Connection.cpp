/*
 * Runs SQL on one SQLite handle. A text is compiled once, kept in the cache by its exact wording
 * and reused by later runs. A run passes the write gate if it may change the file, binds its
 * values, steps to the end and is then reset, so the cached statement is ready again. Rows are
 * copied out as they are stepped, so results outlive the statement. Statement handles borrow the
 * same cached statements and skip the lookup by text.
 */
#include "data/db/Connection.h"

#include <QRegularExpression>
#include <mutex>
#include <sqlcipher/sqlite3.h>
#include <utility>

#include "data/db/DbErrors.h"

namespace orvel::data {
namespace {

// Resets a cached statement when a run ends, however it ends.
struct StatementRun {
    sqlite3_stmt* stmt;
    ~StatementRun() {
        // Resetting repeats the error of a failed step; it is ignored here because the caller has
        // already raised it. A reset alone keeps the bound values, hence the second call.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Ending a transaction or a savepoint never waits: a statement inside it already did, and a
// rollback must always run. BEGIN IMMEDIATE counts as a write (it takes the write lock).
bool changesFile(sqlite3_stmt* stmt, const QString& sql) {
    if (sqlite3_stmt_readonly(stmt)) return false;
    static const QRegularExpression control(QStringLiteral("^\\s*(COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return !control.match(sql).hasMatch();
}

SqlValue columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(stmt, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, i);
        case SQLITE_TEXT: {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            // The size is asked after the text, so it counts the UTF-8 bytes, and passing it keeps
            // text with embedded zeros whole.
            return QString::fromUtf8(text, sqlite3_column_bytes(stmt, i));
        }
        case SQLITE_BLOB: {
            auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
            // An empty blob reads as a null pointer with size 0 and becomes an empty QByteArray,
            // still distinct from NULL.
            return QByteArray(data, sqlite3_column_bytes(stmt, i));
        }
        default:
            return SqlValue{};
    }
}

// SQLite's count of its memory in use costs a global lock on every allocation; nothing reads it.
// Settable only before SQLite starts, so before the first connection.
void configureSqliteOnce() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

Connection::Connection(const QString& path, Access access) {
    configureSqliteOnce();
    const int flags = access == Access::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // Without SQLite's own mutex, calls on this handle must not overlap between threads.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle holding the message. It is read before
        // closing, and closed here because the destructor does not run when a constructor throws.
        const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        const int extended = db_ ? sqlite3_extended_errcode(db_) : rc;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SqlError(rc, extended, QStringLiteral("SQLite cannot open the database: ") + message);
    }
    sqlite3_extended_result_codes(db_, 1);
}

Connection::~Connection() {
    // Statements go first: with any left, sqlite3_close_v2 would keep the connection open behind
    // the scenes.
    for (const Prepared& p : std::as_const(cache_)) sqlite3_finalize(p.stmt);
    sqlite3_close_v2(db_);
}

void Connection::fail(int rc) const {
    // The low byte is the primary code: 2067 (a UNIQUE violation) gives 19, the general constraint
    // error.
    throw SqlError(rc & 0xff, rc,
                   QStringLiteral("SQLite error %1: %2").arg(rc).arg(QString::fromUtf8(sqlite3_errmsg(db_))));
}

void Connection::setCancelFlag(const std::atomic<bool>* flag) {
    auto stop = [](void* f) -> int { return static_cast<const std::atomic<bool>*>(f)->load() ? 1 : 0; };
    // SQLite asks about every 1000 virtual machine steps, and a nonzero answer interrupts the
    // statement. A null flag removes the handler; a set one must outlive its use here.
    sqlite3_progress_handler(db_, 1000, flag ? +stop : nullptr, const_cast<std::atomic<bool>*>(flag));
}

void Connection::passGate(const Prepared* prepared) const {
    if (writeGate_ && (!prepared || prepared->writes)) writeGate_();
}

// The reference points into cache_, where an insert may move entries, so no other text may be
// prepared while it is in use, not even by the write gate. A text that fails to compile is not
// cached.
Connection::Prepared& Connection::prepare(const QString& sql) {
    if (auto it = cache_.find(sql); it != cache_.end()) return *it;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    return *cache_.insert(sql, Prepared{stmt, changesFile(stmt, sql), {}, {}});
}

const std::shared_ptr<const QStringList>& Connection::columnNames(Prepared& prepared) {
    sqlite3_stmt* stmt = prepared.stmt;
    const int count = sqlite3_column_count(stmt);
    // A fresh list replaces the old one instead of changing it, because rows already handed out
    // share the old list.
    bool same = prepared.shared && prepared.names.size() == count;
    for (int i = 0; same && i < count; ++i) same = prepared.names[i] == sqlite3_column_name(stmt, i);
    if (!same) {
        auto names = std::make_shared<QStringList>();
        prepared.names.clear();
        for (int i = 0; i < count; ++i) {
            prepared.names.append(QByteArray(sqlite3_column_name(stmt, i)));
            names->append(QString::fromUtf8(prepared.names.back()));
        }
        prepared.shared = std::move(names);
    }
    return prepared.shared;
}

void Connection::bindAll(sqlite3_stmt* stmt, const std::vector<SqlValue>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const int at = int(i) + 1;
        int rc = SQLITE_OK;
        if (auto* v = std::get_if<qint64>(&args[i]))
            rc = sqlite3_bind_int64(stmt, at, *v);
        else if (auto* d = std::get_if<double>(&args[i]))
            rc = sqlite3_bind_double(stmt, at, *d);
        else if (auto* s = std::get_if<QString>(&args[i])) {
            const QByteArray utf8 = s->toUtf8();
            // SQLite takes its own copy, since the converted bytes die at the end of this branch.
            rc = sqlite3_bind_text(stmt, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else if (auto* b = std::get_if<QByteArray>(&args[i]))
            rc = sqlite3_bind_blob(stmt, at, b->constData(), int(b->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(stmt, at);
        if (rc != SQLITE_OK) fail(rc);
    }
}

qint64 Connection::execute(const QString& sql, const std::vector<SqlValue>& args) {
    const Prepared& prepared = prepare(sql);
    sqlite3_stmt* stmt = prepared.stmt;
    passGate(&prepared);
    // Declared before binding, so a failed bind also leaves the cached statement clean for its
    // next run.
    StatementRun run{stmt};
    bindAll(stmt, args);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) fail(rc);
    // SQLite keeps this count from the last INSERT, UPDATE or DELETE, so after a BEGIN, say, it
    // still tells of an earlier statement.
    return sqlite3_changes(db_);
}

ResultRows Connection::query(const QString& sql, const std::vector<SqlValue>& args) {
    Prepared& prepared = prepare(sql);
    sqlite3_stmt* stmt = prepared.stmt;
    passGate(&prepared);
    StatementRun run{stmt};
    bindAll(stmt, args);
    ResultRows rows;
    std::shared_ptr<const QStringList> names;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Read after the first step: a statement prepared again answers its new columns then.
        if (!names) names = columnNames(prepared);
        const int count = int(names->size());
        std::vector<SqlValue> values;
        values.reserve(size_t(count));
        for (int i = 0; i < count; ++i) values.push_back(columnValue(stmt, i));
        rows.emplace_back(names, std::move(values));
    }
    // An error or interrupt midway discards the rows read so far.
    if (rc != SQLITE_DONE) fail(rc);
    return rows;
}

SqlValue Connection::queryValue(const QString& sql, const std::vector<SqlValue>& args) {
    ResultRows rows = query(sql, args);
    // A missing row and a stored NULL give the same answer. The whole result is read first, so the
    // SQL should limit its rows.
    if (rows.empty() || rows.front().values().empty()) return SqlValue{};
    return rows.front().values().front();
}

void Connection::executeUncached(const QString& sql) {
    passGate(nullptr);
    const QByteArray utf8 = sql.toUtf8();
    // Unlike the cached path, which compiles just the first statement of a text, this runs all of
    // them in turn.
    const int rc = sqlite3_exec(db_, utf8.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(rc);
}

Connection::Statement Connection::statement(const QString& sql) {
    const Prepared& prepared = prepare(sql);
    // The handle takes the statement pointer, not the cache entry, so later inserts into the cache
    // do not disturb it.
    return Statement(*this, prepared.stmt, prepared.writes);
}

Connection::Statement::Statement(Connection& connection, sqlite3_stmt* stmt, bool writes)
    : connection_(&connection), stmt_(stmt), writes_(writes), texts_(size_t(sqlite3_bind_parameter_count(stmt))) {}

// The source loses its statement, so its destructor cannot clear the bindings that now belong to
// this handle.
Connection::Statement::Statement(Statement&& other) noexcept
    : connection_(other.connection_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      writes_(other.writes_),
      texts_(std::move(other.texts_)) {}

// The texts bound without a copy go with the handle.
Connection::Statement::~Statement() {
    if (stmt_) sqlite3_clear_bindings(stmt_);
}

void Connection::Statement::fail(int rc) {
    // Values bound so far are dropped as well, so after a failure the run must be bound from the
    // start.
    sqlite3_clear_bindings(stmt_);
    connection_->fail(rc);
}

Connection::Statement& Connection::Statement::bind(int at, qint64 value) {
    if (const int rc = sqlite3_bind_int64(stmt_, at, value); rc != SQLITE_OK) fail(rc);
    return *this;
}

Connection::Statement& Connection::Statement::bind(int at, const QString& text) {
    // Checked before indexing: position 1 uses slot 0, and position 0 would wrap around to a huge
    // index.
    if (at < 1 || size_t(at) > texts_.size()) fail(SQLITE_RANGE);
    QByteArray& utf8 = texts_[size_t(at - 1)];
    utf8 = text.toUtf8();
    // SQLite keeps only the pointer, so the bytes must stay unchanged in texts_ until the run ends
    // or the position is bound again.
    const int rc = sqlite3_bind_text(stmt_, at, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK) fail(rc);
    return *this;
}

Connection::Statement& Connection::Statement::bind(int at, const std::optional<QString>& text) {
    if (text) return bind(at, *text);
    if (const int rc = sqlite3_bind_null(stmt_, at); rc != SQLITE_OK) fail(rc);
    return *this;
}

qint64 Connection::Statement::execute() {
    StatementRun run{stmt_};
    if (writes_) connection_->passGate(nullptr);  // what it throws clears the run too
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) connection_->fail(rc);
    return sqlite3_changes(connection_->db_);
}

qint64 Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

// SQLite can roll back by itself after some errors, so a caller asks this before sending ROLLBACK.
bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

}  // namespace orvel::data
