/*
 * Builds SQL text with ? placeholders and carries the bound values beside it. The values must stay
 * in the order of their placeholders, so each step that adds text adds its arguments at the same
 * point.
 */
#include "data/db/Conditions.h"

namespace orvel::data {
namespace {

Condition join(const Condition& a, const Condition& b, const char* op) {
    // Both sides are bracketed so that a nested OR keeps its meaning inside an AND.
    Condition c{u'(' + a.sql + QStringLiteral(") ") + QLatin1String(op) + QStringLiteral(" (") + b.sql + u')', a.args};
    c.args.insert(c.args.end(), b.args.begin(), b.args.end());
    return c;
}

}  // namespace

Condition operator&&(const Condition& a, const Condition& b) { return join(a, b, "AND"); }
Condition operator||(const Condition& a, const Condition& b) { return join(a, b, "OR"); }
Condition operator!(const Condition& a) { return {QStringLiteral("NOT (") + a.sql + u')', a.args}; }

QString selectTail(const Select& select, std::vector<SqlValue>& args) {
    QString out;
    if (select.where) {
        out += QStringLiteral(" WHERE ") + select.where->sql;
        // Appends after values already in args, which must belong to placeholders earlier in the
        // statement.
        args.insert(args.end(), select.where->args.begin(), select.where->args.end());
    }
    if (!select.orderBy.empty()) {
        QStringList terms;
        for (const auto& t : select.orderBy) {
            // The IS NULL term is false for real values and false sorts first, so nulls come last
            // in either direction.
            if (t.nullsLast) terms << t.expression + QStringLiteral(" IS NULL");
            terms << t.expression + (t.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        }
        out += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    if (select.limit) {
        out += QStringLiteral(" LIMIT ?");
        args.push_back(*select.limit);
    }
    return out;
}

}  // namespace orvel::data
