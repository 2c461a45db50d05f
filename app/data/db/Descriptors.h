#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "data/db/SqlCodec.h"
#include "data/db/SqlValue.h"

namespace orvel::data {

// One column of a table: SQL name, the row field that holds it, and how it is declared.
struct ColumnDesc {
    QString name;   // SQL name
    QString field;  // row field name
    ValueKind kind = ValueKind::Text;
    bool nullable = false;
    std::optional<QString> defaultLiteral;  // an SQL literal: '' or 0
    QString constraint;                     // further constraint, written as is
    bool autoIncrement = false;
    QString enumName;  // set for columns holding an enumeration's index
    // For a date-time column: the integer column of the same table that holds its instant (UTC
    // milliseconds since the epoch). Comparisons and ordering use it; every write of this column
    // writes it too. It is not one of the table's row fields.
    QString instantColumn;

    // Not nullable, without a default and not autoincrement.
    bool requiredOnInsert() const { return !nullable && !defaultLiteral && !autoIncrement; }
    QString declaredType() const;
    // "name" TYPE NOT NULL|NULL [DEFAULT x] [constraint]
    QString definition() const;
};

// The immutable description of one table, shared by its descriptor and every alias of it.
struct TableShape {
    QString name;
    std::vector<ColumnDesc> columns;
    QString primaryKey;         // the key column
    bool tableLevelKey = true;  // false when the key column declares PRIMARY KEY itself

    int indexOf(QStringView column) const;  // -1 when absent
    QString createStatement() const;
    QString addColumnStatement(QStringView column) const;
    // Adds the instant column of the date-time column `column` to a stored table.
    QString addInstantColumnStatement(QStringView column) const;
    // `values` with the instant of every present date-time column that has an instant column, or
    // none when no such column is present. Throws DataError for a date-time text that is not ISO 8601.
    std::optional<ColumnValues> withInstants(const ColumnValues& values) const;
};

// A typed reference to one column as named in statements ("table"."column").
struct ColumnRef {
    QString qualified;
    QString name;
    ValueKind kind = ValueKind::Text;
    QString instant;  // the qualified instant column of a date-time column that has one
    // The expression that compares and orders this column: the instant column where there is
    // one, else julianday() for date-times, so values written under different UTC offsets order
    // by instant.
    QString comparable() const;
};

// A table descriptor: the database it belongs to, the shape, and the name used in statements
// (the alias when there is one).
class TableDesc {
public:
    TableDesc(const void* database, std::shared_ptr<const TableShape> shape, QString alias = {});

    const void* database() const { return database_; }
    const TableShape& shape() const { return *shape_; }
    const QString& actualName() const { return shape_->name; }
    const QString& alias() const { return alias_; }
    const QString& nameInStatements() const { return alias_.isEmpty() ? shape_->name : alias_; }
    const std::vector<ColumnDesc>& columns() const { return shape_->columns; }
    QStringList primaryKey() const { return {shape_->primaryKey}; }
    ColumnRef column(int index) const { return refs_.at(size_t(index)); }
    QString createStatement() const { return shape_->createStatement(); }
    // The table's own name, quoted, as writes name it.
    const QString& quotedName() const { return quotedName_; }
    // "FROM" clause text: "name" or "name" AS "alias".
    const QString& fromClause() const { return from_; }
    // Every column, qualified, in column order: what a SELECT of whole rows lists.
    const QString& selectList() const { return selectList_; }
    // SQLite's rowid, qualified: the order rows were stored in.
    QString rowid() const;

    // One problem text per faulty column of a partial row; empty when the write may run.
    // Columns that hold an enumeration are not examined.
    QStringList checkForWrite(const ColumnValues& present, bool isInsert) const;
    // Throws DataError naming each problem when checkForWrite finds any.
    void requireWritable(const ColumnValues& present, bool isInsert) const;

    friend bool operator==(const TableDesc& a, const TableDesc& b) {
        return a.database_ == b.database_ && a.shape_->name == b.shape_->name &&
               a.nameInStatements() == b.nameInStatements();
    }

private:
    const void* database_;
    std::shared_ptr<const TableShape> shape_;
    QString alias_;
    // Statement pieces, quoted once.
    std::vector<ColumnRef> refs_;
    QString quotedName_;
    QString from_;
    QString selectList_;
};

inline size_t qHash(const TableDesc& t, size_t seed = 0) {
    return qHashMulti(seed, t.nameInStatements(), t.actualName(), quintptr(t.database()));
}

// An index and its creation statement.
struct IndexDesc {
    QString name;
    QString table;
    QString createStatement;
};

QString quoted(QStringView identifier);

}  // namespace orvel::data
