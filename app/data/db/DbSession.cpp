/*
 * Builds and runs the SQL for writes and reads on tables described by a TableDesc, and notes which
 * tables the writes touched. Inserts and updates check the given values, add the instant columns,
 * fetch or build the statement text and bind the values in the same order as the text names them.
 * Upserts combine these steps under a savepoint. The list of noted writes follows the savepoints:
 * rolling one back also cuts the list to its length at the start, so undone writes are not
 * reported.
 */
#include "data/db/DbSession.h"

#include "data/db/DbErrors.h"

namespace orvel::data {
namespace {

// Part of the key for kept texts, so that different statements over the same columns of a table do
// not share one.
enum TextKind { InsertText = 1, UpdateText, InsertIfAbsentText };

// The set of columns `values` names, when they are known columns named once each in column order
// (so that one text fits every write of that set); none otherwise.
std::optional<quint64> columnSet(const TableShape& shape, const ColumnValues& values) {
    // Both lists are walked once, and `next` only moves forward, so an unknown, repeated or
    // misplaced name runs off the end. With columns id, name, at, the values name, at give bits 1
    // and 2, so 6; the values at, name give none.
    quint64 set = 0;
    size_t next = 0;
    for (const auto& entry : values) {
        while (next < shape.columns.size() && shape.columns[next].name != entry.first) ++next;
        // The set has 64 bits, so a column at position 64 or later has no bit, and shifting that
        // far would be undefined.
        if (next >= shape.columns.size() || next >= 64) return std::nullopt;
        set |= quint64(1) << next++;
    }
    return set;
}

// `build()`, kept by the connection when the values name a column set that fits (the given ones:
// the instant columns a write adds follow from them).
template <class Build>
QString textFor(Connection& c, const TableDesc& table, TextKind kind, const ColumnValues& values, Build&& build) {
    if (const std::optional<quint64> set = columnSet(table.shape(), values))
        return c.builtText({&table.shape(), kind, *set}, build);
    // Values in another order still work, since the text built here follows their own order; it is
    // just not kept.
    return build();
}

}  // namespace

qint64 DbSession::insert(const TableDesc& table, const ColumnValues& given) {
    insertRow(table, given, false);
    // Has to be read before another insert on this connection replaces it.
    return connection_.lastInsertRowId();
}

bool DbSession::insertIfAbsent(const TableDesc& table, const ColumnValues& values) {
    return insertRow(table, values, true) > 0;
}

qint64 DbSession::insertRow(const TableDesc& table, const ColumnValues& given, bool ifAbsent) {
    table.requireWritable(given, true);
    const std::optional<ColumnValues> extended = table.shape().withInstants(given);
    // Refers to `extended` or to the caller's values without copying, so `extended` must live
    // until the statement has run.
    const ColumnValues& values = extended ? *extended : given;
    const QString sql = textFor(connection_, table, ifAbsent ? InsertIfAbsentText : InsertText, given, [&] {
        QString text =
            (ifAbsent ? QStringLiteral("INSERT OR IGNORE INTO ") : QStringLiteral("INSERT INTO ")) + table.quotedName();
        // SQL has no empty column list, so a row without values needs this form.
        if (values.empty()) return text + QStringLiteral(" DEFAULT VALUES");
        QStringList names, marks;
        for (const auto& entry : values) {
            names << quoted(entry.first);
            marks << QStringLiteral("?");
        }
        return text + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               marks.join(QStringLiteral(", ")) + u')';
    });
    // The text may come from an earlier call, but the arguments are collected each time, in the
    // same order as the column names.
    std::vector<SqlValue> args;
    args.reserve(values.size());
    for (const auto& entry : values) args.push_back(entry.second);
    const qint64 changed = connection_.execute(sql, args);
    // An insert skipped by OR IGNORE changes no row and is not noted.
    if (!ifAbsent || changed > 0) noteWrite(table.actualName(), WriteKind::Insert);
    return changed;
}

qint64 DbSession::update(const TableDesc& table, const ColumnValues& given, const Condition& where) {
    table.requireWritable(given, false);
    // An UPDATE with nothing to set is not valid SQL; no write is noted either.
    if (given.empty()) return 0;
    const std::optional<ColumnValues> extended = table.shape().withInstants(given);
    const ColumnValues& values = extended ? *extended : given;
    // Only the part up to WHERE is kept, as the condition can differ from call to call and is
    // appended below.
    const QString head = textFor(connection_, table, UpdateText, given, [&] {
        QStringList sets;
        for (const auto& entry : values) sets << quoted(entry.first) + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE ") + table.quotedName() + QStringLiteral(" SET ") +
               sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ");
    });
    std::vector<SqlValue> args;
    args.reserve(values.size() + where.args.size());
    for (const auto& entry : values) args.push_back(entry.second);
    // Placeholders are filled from left to right, so the SET values must come before those of the
    // condition.
    args.insert(args.end(), where.args.begin(), where.args.end());
    const qint64 changed = connection_.execute(head + where.sql, args);
    if (changed > 0) noteWrite(table.actualName(), WriteKind::Update);
    return changed;
}

qint64 DbSession::remove(const TableDesc& table, const Condition& where) {
    const QString sql = QStringLiteral("DELETE FROM ") + table.quotedName() + QStringLiteral(" WHERE ") + where.sql;
    const qint64 changed = connection_.execute(sql, where.args);
    if (changed > 0) noteWrite(table.actualName(), WriteKind::Delete);
    return changed;
}

bool DbSession::upsert(const TableDesc& table, const ColumnValues& insertValues,
                       const std::optional<ColumnValues>& updateValues) {
    table.requireWritable(insertValues, true);
    const QString& key = table.shape().primaryKey;
    const SqlValue* keyValue = nullptr;
    ColumnValues sets;
    for (const auto& entry : insertValues) {
        if (entry.first == key)
            keyValue = &entry.second;
        else
            sets.push_back(entry);
    }
    if (!keyValue) throw DataError(QStringLiteral("Upsert into %1 needs its key %2").arg(table.actualName(), key));
    // These replace the derived columns entirely; an empty list leaves an existing row as it is.
    if (updateValues) sets = *updateValues;
    const Condition byKey{table.quotedName() + u'.' + quoted(key) + QStringLiteral(" = ?"), {*keyValue}};
    return savepoint([&] {
        if (!sets.empty()) {
            // SQLite counts a matched row as changed even when the new values equal the old ones,
            // so 0 means that the key is not stored. Returning false still releases the savepoint
            // and keeps the update.
            if (update(table, sets, byKey) > 0) return false;
        } else if (count(table, byKey) > 0) {
            return false;
        }
        insert(table, insertValues);
        return true;
    });
}

ResultRows DbSession::select(const TableDesc& table, const Select& select) {
    std::vector<SqlValue> args;
    // Fills `args` as it builds the text, so it has to run before the query that takes them.
    const QString tail = selectTail(select, args);
    return connection_.query(
        QStringLiteral("SELECT ") + table.selectList() + QStringLiteral(" FROM ") + table.fromClause() + tail, args);
}

qint64 DbSession::count(const TableDesc& table, const std::optional<Condition>& where) {
    std::vector<SqlValue> args;
    const QString tail = selectTail(Select{where, {}, {}}, args);
    const SqlValue v =
        connection_.queryValue(QStringLiteral("SELECT count(*) FROM ") + table.fromClause() + tail, args);
    return isNull(v) ? 0 : fromSql<qint64>(v);
}

bool DbSession::exists(const TableDesc& table, const std::optional<Condition>& where) {
    std::vector<SqlValue> args;
    const QString tail = selectTail(Select{where, {}, {}}, args);
    return !connection_
                .query(QStringLiteral("SELECT 1 FROM ") + table.fromClause() + tail + QStringLiteral(" LIMIT 1"), args)
                .empty();
}

qint64 DbSession::execute(const QString& sql, const std::vector<SqlValue>& args,
                          const std::vector<TableWrite>& writes) {
    const qint64 changed = connection_.execute(sql, args);
    // Reached only when the statement did not throw. With no rows changed, a listed insert is
    // still noted while an update or delete is left out.
    for (const auto& w : writes)
        if (changed > 0 || w.kind == WriteKind::Insert) writes_.push_back(w);
    return changed;
}

void DbSession::release(const QString& name) {
    connection_.execute(QStringLiteral("RELEASE ") + name);
    // Counted down only after RELEASE succeeds: if it throws, savepoint() calls rollbackTo, which
    // does the counting instead.
    --savepointDepth_;
}

void DbSession::rollbackTo(const QString& name, size_t mark) {
    // Some SQLite errors, such as a full disk, can roll back the whole transaction by themselves,
    // and the savepoint goes with it.
    if (connection_.inTransaction()) {
        try {
            connection_.execute(QStringLiteral("ROLLBACK TO ") + name);
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it.
            connection_.execute(QStringLiteral("RELEASE ") + name);
        } catch (...) {
            // The enclosing transaction is already undone; nothing is left to roll back.
        }
    }
    // Forgets what the body noted. A write merged into an entry from before the mark leaves that
    // entry in place, which is right because the earlier write still stands.
    writes_.resize(mark);
    --savepointDepth_;
}

}  // namespace orvel::data
