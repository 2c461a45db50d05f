#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace orvel::data {

// One SQLite value as bound or read: NULL, integer, real, text or blob.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

inline bool isNull(const SqlValue& v) { return std::holds_alternative<std::monostate>(v); }

// Column name and value pairs of a partial row, in column order.
using ColumnValues = std::vector<std::pair<QString, SqlValue>>;

// One result row: the column names (shared by every row of a result) and the values.
class ResultRow {
public:
    ResultRow(std::shared_ptr<const QStringList> names, std::vector<SqlValue> values)
        : names_(std::move(names)), values_(std::move(values)) {}

    const QStringList& names() const { return *names_; }
    const std::vector<SqlValue>& values() const { return values_; }
    // The value under `name`, or nullptr when the result has no such column.
    const SqlValue* find(QStringView name) const {
        for (qsizetype i = 0; i < names_->size(); ++i)
            if (names_->at(i) == name) return &values_[size_t(i)];
        return nullptr;
    }

private:
    std::shared_ptr<const QStringList> names_;
    std::vector<SqlValue> values_;
};

using ResultRows = std::vector<ResultRow>;

}  // namespace orvel::data
