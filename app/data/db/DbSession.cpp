#include "data/db/DbSession.h"

#include "data/db/DbErrors.h"

namespace orvel::db {
namespace {

QString columnList(const TableDesc& table) {
    QStringList names;
    for (const auto& c : table.columns()) names << quoted(table.nameInStatements()) + u'.' + quoted(c.name);
    return names.join(QStringLiteral(", "));
}

}  // namespace

qint64 DbSession::insert(const TableDesc& table, const ColumnValues& values) {
    table.requireWritable(values, true);
    QString sql = QStringLiteral("INSERT INTO ") + quoted(table.actualName());
    std::vector<SqlValue> args;
    if (values.empty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names, marks;
        for (const auto& [name, value] : values) {
            names << quoted(name);
            marks << QStringLiteral("?");
            args.push_back(value);
        }
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               marks.join(QStringLiteral(", ")) + u')';
    }
    connection_.execute(sql, args);
    noteWrite(table.actualName(), WriteKind::Insert);
    return connection_.lastInsertRowId();
}

qint64 DbSession::update(const TableDesc& table, const ColumnValues& values, const Condition& where) {
    table.requireWritable(values, false);
    if (values.empty()) return 0;
    QStringList sets;
    std::vector<SqlValue> args;
    for (const auto& [name, value] : values) {
        sets << quoted(name) + QStringLiteral(" = ?");
        args.push_back(value);
    }
    args.insert(args.end(), where.args.begin(), where.args.end());
    const QString sql = QStringLiteral("UPDATE ") + quoted(table.actualName()) + QStringLiteral(" SET ") +
                        sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where.sql;
    const qint64 changed = connection_.execute(sql, args);
    if (changed > 0) noteWrite(table.actualName(), WriteKind::Update);
    return changed;
}

qint64 DbSession::remove(const TableDesc& table, const Condition& where) {
    const QString sql = QStringLiteral("DELETE FROM ") + quoted(table.actualName()) + QStringLiteral(" WHERE ") + where.sql;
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
        if (entry.first == key) keyValue = &entry.second;
        else sets.push_back(entry);
    }
    if (!keyValue) throw DataError(QStringLiteral("Upsert into %1 needs its key %2").arg(table.actualName(), key));
    if (updateValues) sets = *updateValues;
    const Condition byKey{quoted(table.actualName()) + u'.' + quoted(key) + QStringLiteral(" = ?"), {*keyValue}};
    return savepoint([&] {
        if (!sets.empty()) {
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
    const QString tail = selectTail(select, args);
    return connection_.query(QStringLiteral("SELECT ") + columnList(table) + QStringLiteral(" FROM ") + table.fromClause() + tail, args);
}

qint64 DbSession::count(const TableDesc& table, const std::optional<Condition>& where) {
    std::vector<SqlValue> args;
    const QString tail = selectTail(Select{where, {}, {}}, args);
    const SqlValue v = connection_.queryValue(QStringLiteral("SELECT count(*) FROM ") + table.fromClause() + tail, args);
    return isNull(v) ? 0 : fromSql<qint64>(v);
}

qint64 DbSession::execute(const QString& sql, const std::vector<SqlValue>& args, const std::vector<TableWrite>& writes) {
    const qint64 changed = connection_.execute(sql, args);
    for (const auto& w : writes)
        if (changed > 0 || w.kind == WriteKind::Insert) writes_.push_back(w);
    return changed;
}

void DbSession::release(const QString& name) {
    connection_.execute(QStringLiteral("RELEASE ") + name);
    --savepointDepth_;
}

void DbSession::rollbackTo(const QString& name, size_t mark) {
    if (connection_.inTransaction()) {
        try {
            connection_.execute(QStringLiteral("ROLLBACK TO ") + name);
            connection_.execute(QStringLiteral("RELEASE ") + name);
        } catch (...) {
            // The enclosing transaction is already undone; nothing is left to roll back.
        }
    }
    writes_.resize(mark);
    --savepointDepth_;
}

}  // namespace orvel::db
