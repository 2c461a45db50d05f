#pragma once

#include <QString>
#include <type_traits>
#include <vector>

#include "data/db/Conditions.h"
#include "data/db/Connection.h"
#include "data/db/Descriptors.h"
#include "data/db/WritePropagation.h"

namespace orvel::data {

// The statements a job runs on the worker thread, one at a time. Records which tables each
// write touched: an insert always, an update or delete only when it changed a row.
class DbSession {
public:
    explicit DbSession(Connection& connection) : connection_(connection) {}

    Connection& connection() { return connection_; }

    // Inserts a checked partial row; answers its rowid. Inserts and updates write the instant
    // column of each date-time column they write.
    qint64 insert(const TableDesc& table, const ColumnValues& values);
    // Inserts a checked partial row unless its key (or another unique value) is stored already;
    // answers whether it did. Only for rows that the partial-row check clears of every other
    // constraint (a CHECK or NOT NULL failure would be skipped silently too).
    bool insertIfAbsent(const TableDesc& table, const ColumnValues& values);
    // Sets the given columns of the rows matching `where`; answers the number of rows changed.
    qint64 update(const TableDesc& table, const ColumnValues& values, const Condition& where);
    qint64 remove(const TableDesc& table, const Condition& where);
    // Updates the row with the same key as `insertValues` (its non-key columns, or `updateValues`
    // when given), and inserts `insertValues` when no such row exists; one savepoint. Answers
    // true when it inserted. Never INSERT OR REPLACE: replacing would cascade into dependants.
    bool upsert(const TableDesc& table, const ColumnValues& insertValues,
                const std::optional<ColumnValues>& updateValues = std::nullopt);
    ResultRows select(const TableDesc& table, const Select& select = {});
    qint64 count(const TableDesc& table, const std::optional<Condition>& where = std::nullopt);
    // Whether any row matches `where`: stops at the first one instead of counting them all.
    bool exists(const TableDesc& table, const std::optional<Condition>& where = std::nullopt);

    ResultRows query(const QString& sql, const std::vector<SqlValue>& args = {}) {
        return connection_.query(sql, args);
    }
    // A write given as SQL; `writes` names what it touches when it changes rows (or always for inserts).
    qint64 execute(const QString& sql, const std::vector<SqlValue>& args, const std::vector<TableWrite>& writes);

    // Runs `body` under a savepoint: all of it takes effect, or none when it throws.
    template <class F>
    auto savepoint(F&& body) -> std::invoke_result_t<F> {
        const size_t mark = writes_.size();
        const QString name = QStringLiteral("sp%1").arg(++savepointDepth_);
        connection_.execute(QStringLiteral("SAVEPOINT ") + name);
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
                body();
                release(name);
            } else {
                auto result = body();
                release(name);
                return result;
            }
        } catch (...) {
            rollbackTo(name, mark);
            throw;
        }
    }

    // The same write twice in a row is noted once: a run of inserts into one table costs one entry.
    void noteWrite(const QString& table, WriteKind kind) {
        if (!writes_.empty() && writes_.back().kind == kind && writes_.back().table == table) return;
        writes_.push_back({table, kind});
    }
    const std::vector<TableWrite>& writes() const { return writes_; }
    void forgetWrites() { writes_.clear(); }

private:
    qint64 insertRow(const TableDesc& table, const ColumnValues& values, bool ifAbsent);
    void release(const QString& name);
    void rollbackTo(const QString& name, size_t mark);

    Connection& connection_;
    std::vector<TableWrite> writes_;
    int savepointDepth_ = 0;
};

}  // namespace orvel::data
