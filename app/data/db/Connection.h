#pragma once

#include <QByteArrayList>
#include <QHash>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/db/SqlValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvel::data {

// One SQLCipher connection. Not thread-safe: it lives on its database's worker thread.
// Prepared statements are cached by their text, with the column names of their results.
class Connection {
public:
    // A cached statement for many runs in a row, its values bound by position (from 1) instead of
    // a list of values per run, and found once instead of by its text each run. Valid while its
    // connection lives; every run, and the end of the handle, clears what was bound. Bind all of
    // a run's values, then execute, with no other use of the same text in between.
    class Statement {
    public:
        Statement(Statement&& other) noexcept;
        Statement& operator=(Statement&&) = delete;
        ~Statement();
        Statement& bind(int at, qint64 value);
        Statement& bind(int at, const QString& text);
        Statement& bind(int at, const std::optional<QString>& text);  // NULL for none
        // Runs it to completion; answers the rows it changed.
        qint64 execute();

    private:
        friend class Connection;
        Statement(Connection& connection, sqlite3_stmt* stmt, bool writes);
        [[noreturn]] void fail(int rc);
        Connection* connection_;
        sqlite3_stmt* stmt_;
        bool writes_;
        // The UTF-8 of the bound texts, kept until the run.
        std::vector<QByteArray> texts_;
    };

    enum class Access { readWrite, readOnly };
    // Creates the file when missing, unless read-only.
    explicit Connection(const QString& path, Access access = Access::readWrite);  // throws SqlError
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement to completion; answers the rows it changed (for INSERT, UPDATE, DELETE).
    qint64 execute(const QString& sql, const std::vector<SqlValue>& args = {});
    ResultRows query(const QString& sql, const std::vector<SqlValue>& args = {});
    // Runs a statement that is not kept in the cache (one that carries a secret, for one).
    void executeUncached(const QString& sql);
    // The first column of the first row, or NULL when there is no row.
    SqlValue queryValue(const QString& sql, const std::vector<SqlValue>& args = {});
    // The cached statement of `sql`, prepared on first use.
    Statement statement(const QString& sql);

    // A statement text built from a table's shape, kept by what it was built from: the shape, the
    // kind of statement and the set of columns it names. `build` runs on the first use of a key.
    struct TextKey {
        const void* shape = nullptr;
        int kind = 0;
        quint64 columns = 0;
        friend bool operator==(const TextKey&, const TextKey&) = default;
        friend size_t qHash(const TextKey& k, size_t seed = 0) {
            return qHashMulti(seed, quintptr(k.shape), k.kind, k.columns);
        }
    };
    template <class Build>
    const QString& builtText(const TextKey& key, Build&& build) {
        if (auto it = texts_.constFind(key); it != texts_.cend()) return *it;
        return *texts_.insert(key, build());
    }

    // Runs before every statement that can change the file (and before every uncached one); what
    // it throws fails the statement before it runs.
    void setWriteGate(std::function<void()> gate) { writeGate_ = std::move(gate); }
    // A statement under way ends with SQLITE_INTERRUPT soon after `*flag` turns true.
    void setCancelFlag(const std::atomic<bool>* flag);

    qint64 lastInsertRowId() const;
    bool inTransaction() const;
    sqlite3* handle() const { return db_; }

private:
    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        bool writes = false;  // changes the file (the write gate runs first)
        // The result's column names as last read; checked against the statement on each query,
        // since SQLite prepares a statement again after a schema change.
        QByteArrayList names;
        std::shared_ptr<const QStringList> shared;
    };

    Prepared& prepare(const QString& sql);
    static const std::shared_ptr<const QStringList>& columnNames(Prepared& prepared);
    void bindAll(sqlite3_stmt* stmt, const std::vector<SqlValue>& args);
    [[noreturn]] void fail(int rc) const;
    // Before an uncached statement too (`prepared` null).
    void passGate(const Prepared* prepared) const;

    sqlite3* db_ = nullptr;
    QHash<QString, Prepared> cache_;
    QHash<TextKey, QString> texts_;
    std::function<void()> writeGate_;
};

}  // namespace orvel::data
