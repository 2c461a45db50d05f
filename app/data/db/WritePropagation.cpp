/*
 * Expands a set of table writes through propagation rules with a work list, and reduces the result
 * to table names where only those are needed.
 */
#include "data/db/WritePropagation.h"

namespace orvel::data {

QSet<TableWrite> widenWrites(const std::vector<TableWrite>& touched, const std::vector<PropagationRule>& rules) {
    QSet<TableWrite> result;
    std::vector<TableWrite> work(touched.begin(), touched.end());
    while (!work.empty()) {
        const TableWrite item = work.back();
        work.pop_back();
        // Each distinct write is expanded once, so rules that form a cycle still end.
        if (result.contains(item)) continue;
        result.insert(item);
        for (const auto& rule : rules) {
            // A write without a kind matches its table's rules of every kind.
            if (rule.table != item.table || (item.kind && *item.kind != rule.kind)) continue;
            for (const auto& next : rule.alsoCounts)
                if (!result.contains(next)) work.push_back(next);
        }
    }
    return result;
}

QSet<QString> touchedTables(const std::vector<TableWrite>& touched, const std::vector<PropagationRule>& rules) {
    QSet<QString> tables;
    for (const auto& w : widenWrites(touched, rules)) tables.insert(w.table);
    return tables;
}

}  // namespace orvel::data
