#pragma once

#include <QString>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/db/SqlValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvel::db {

// One SQLCipher connection. Not thread-safe: it lives on its database's worker thread.
// Prepared statements are cached by their text.
class Connection {
public:
    explicit Connection(const QString& path);  // throws SqlError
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

    qint64 lastInsertRowId() const;
    bool inTransaction() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3_stmt* prepare(const QString& sql);
    void bindAll(sqlite3_stmt* stmt, const std::vector<SqlValue>& args);
    [[noreturn]] void fail(int rc) const;

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace orvel::db
