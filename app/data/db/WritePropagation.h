#pragma once

#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace orvel::data {

enum class WriteKind { Insert, Update, Delete };

// A write to one table; a write without a kind stands for every kind.
struct TableWrite {
    QString table;
    std::optional<WriteKind> kind;
    friend bool operator==(const TableWrite&, const TableWrite&) = default;
};

inline size_t qHash(const TableWrite& w, size_t seed = 0) {
    return qHashMulti(seed, w.table, w.kind ? int(*w.kind) : -1);
}

// A write of `kind` on `table` also counts as each of `alsoCounts`.
struct PropagationRule {
    QString table;
    WriteKind kind;
    std::vector<TableWrite> alsoCounts;
};

// The touched writes widened by the rules until nothing new follows (the rules chain).
QSet<TableWrite> widenWrites(const std::vector<TableWrite>& touched, const std::vector<PropagationRule>& rules);
QSet<QString> touchedTables(const std::vector<TableWrite>& touched, const std::vector<PropagationRule>& rules);

}  // namespace orvel::data
