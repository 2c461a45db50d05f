#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/db/Descriptors.h"
#include "data/db/SqlCodec.h"

namespace orvel::data {

// A WHERE condition: SQL text with "?" placeholders and the values bound to them, in order.
struct Condition {
    QString sql;
    std::vector<SqlValue> args;
};

Condition operator&&(const Condition& a, const Condition& b);
Condition operator||(const Condition& a, const Condition& b);
Condition operator!(const Condition& a);

struct OrderTerm {
    QString expression;
    bool descending = false;
    bool nullsLast = false;  // SQLite has no NULLS LAST: written as "x IS NULL" first
};

// What a SELECT over one table asks for.
struct Select {
    std::optional<Condition> where;
    std::vector<OrderTerm> orderBy;
    std::optional<qint64> limit;
};

// A column reference that binds values of its row type T in their stored form.
// Comparisons and ordering of date-time columns use their instant column where they have one,
// else julianday().
template <class T>
class Column : public ColumnRef {
public:
    explicit Column(ColumnRef ref) : ColumnRef(std::move(ref)) {}

    Condition equals(const T& v) const { return compare("=", v); }
    Condition notEquals(const T& v) const { return compare("<>", v); }
    Condition lessThan(const T& v) const { return compare("<", v); }
    Condition lessOrEqual(const T& v) const { return compare("<=", v); }
    Condition greaterThan(const T& v) const { return compare(">", v); }
    Condition greaterOrEqual(const T& v) const { return compare(">=", v); }
    // With the value written into the statement, not bound: a partial index whose condition
    // names the same value can serve it. Integers and enumerations only.
    Condition notEqualsLiteral(const T& v) const requires(std::is_enum_v<T> || std::is_same_v<T, qint64>) {
        return {qualified + QStringLiteral(" <> ") + QString::number(qint64(v)), {}};
    }
    Condition isNull() const { return {qualified + QStringLiteral(" IS NULL"), {}}; }
    Condition isNotNull() const { return {qualified + QStringLiteral(" IS NOT NULL"), {}}; }
    Condition isIn(const std::vector<T>& values) const {
        if (values.empty()) return {QStringLiteral("0"), {}};
        Condition c{qualified + QStringLiteral(" IN ("), {}};
        for (size_t i = 0; i < values.size(); ++i) {
            c.sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            c.args.push_back(toSql(values[i]));
        }
        c.sql += u')';
        return c;
    }
    OrderTerm ascending(bool nullsLast = false) const { return {comparable(), false, nullsLast}; }
    OrderTerm descending(bool nullsLast = false) const { return {comparable(), true, nullsLast}; }

private:
    Condition compare(const char* op, const T& v) const {
        if (!instant.isEmpty()) return {instant + u' ' + QLatin1String(op) + QStringLiteral(" ?"), {instantOf(v)}};
        const QString rhs = kind == ValueKind::DateTime ? QStringLiteral("julianday(?)") : QStringLiteral("?");
        return {comparable() + u' ' + QLatin1String(op) + u' ' + rhs, {toSql(v)}};
    }
};

// " WHERE ... ORDER BY ... LIMIT n" for a Select, appending its values to `args`.
QString selectTail(const Select& select, std::vector<SqlValue>& args);

}  // namespace orvel::data
