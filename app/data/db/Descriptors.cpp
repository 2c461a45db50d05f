/*
 * Turns table and column descriptions into SQLite statement text and checks partial rows before a
 * write. Table creation and the later addition of a column use the same column definition, so both
 * declare it alike. A date-time column may have a companion integer column, which is declared
 * after the described columns, gets its value from the date-time text and is preferred for
 * comparing. The table descriptor builds its qualified names, FROM text and select list once, in
 * its constructor, from a shared shape.
 */
#include "data/db/Descriptors.h"

#include "data/db/DbErrors.h"

namespace orvel::data {

// Doubles each embedded quote so that it cannot end the identifier: a"b becomes "a""b".
QString quoted(QStringView identifier) {
    return u'"' + identifier.toString().replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString ColumnDesc::declaredType() const {
    switch (kind) {
        case ValueKind::Text:
        case ValueKind::DateTime:
            return QStringLiteral("TEXT");
        case ValueKind::Integer:
        case ValueKind::Boolean:
            return QStringLiteral("INTEGER");
        case ValueKind::Bytes:
            return QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT");
}

QString ColumnDesc::definition() const {
    QString out =
        quoted(name) + u' ' + declaredType() + (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    // The default and the constraint go in as raw SQL, so they must already be valid there; an
    // integer column n with default 0 gives "n" INTEGER NOT NULL DEFAULT 0.
    if (defaultLiteral) out += QStringLiteral(" DEFAULT ") + *defaultLiteral;
    if (!constraint.isEmpty()) out += u' ' + constraint;
    return out;
}

int TableShape::indexOf(QStringView column) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == column) return int(i);
    return -1;
}

namespace {

QString instantDefinition(const ColumnDesc& c) {
    // SQLite adds a NOT NULL column to an existing table only with a non-null default; rows
    // already there read 0 until their instant is written.
    return quoted(c.instantColumn) + QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
}

}  // namespace

QString TableShape::createStatement() const {
    QStringList defs;
    for (const auto& c : columns) defs << c.definition();
    for (const auto& c : columns)
        if (!c.instantColumn.isEmpty()) defs << instantDefinition(c);
    QString out = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(name) + QStringLiteral(" (") +
                  defs.join(QStringLiteral(", "));
    if (tableLevelKey) out += QStringLiteral(", PRIMARY KEY (") + quoted(primaryKey) + u')';
    return out + QStringLiteral(");");
}

QString TableShape::addColumnStatement(QStringView column) const {
    const int i = indexOf(column);
    if (i < 0) throw DataError(QStringLiteral("no column %1 in %2").arg(column.toString(), name));
    return QStringLiteral("ALTER TABLE ") + quoted(name) + QStringLiteral(" ADD COLUMN ") +
           columns[size_t(i)].definition() + u';';
}

QString TableShape::addInstantColumnStatement(QStringView column) const {
    const int i = indexOf(column);
    if (i < 0 || columns[size_t(i)].instantColumn.isEmpty())
        throw DataError(QStringLiteral("no instant column for %1 in %2").arg(column.toString(), name));
    return QStringLiteral("ALTER TABLE ") + quoted(name) + QStringLiteral(" ADD COLUMN ") +
           instantDefinition(columns[size_t(i)]) + u';';
}

std::optional<ColumnValues> TableShape::withInstants(const ColumnValues& values) const {
    std::optional<ColumnValues> out;
    for (const auto& c : columns) {
        if (c.instantColumn.isEmpty()) continue;
        for (const auto& [columnName, value] : values) {
            if (columnName != c.name) continue;
            // Copies the row only at the first match, so a row without such a column costs no
            // copy. The loop reads `values`, which appending to `out` leaves untouched.
            if (!out) out = values;
            out->emplace_back(c.instantColumn, storedInstant(value));
            break;
        }
    }
    return out;
}

QString ColumnRef::comparable() const {
    if (!instant.isEmpty()) return instant;
    return kind == ValueKind::DateTime ? QStringLiteral("julianday(") + qualified + u')' : qualified;
}

// `shape` must not be null. quotedName_ reads the member shape_, which is declared before it and
// so already set; the parameter has been moved from by then.
TableDesc::TableDesc(const void* database, std::shared_ptr<const TableShape> shape, QString alias)
    : database_(database), shape_(std::move(shape)), alias_(std::move(alias)), quotedName_(quoted(shape_->name)) {
    const QString inStatements = quoted(nameInStatements());
    QStringList qualified;
    for (const auto& c : shape_->columns) {
        refs_.push_back({inStatements + u'.' + quoted(c.name), c.name, c.kind,
                         c.instantColumn.isEmpty() ? QString() : inStatements + u'.' + quoted(c.instantColumn)});
        qualified << refs_.back().qualified;
    }
    from_ = alias_.isEmpty() ? quotedName_ : quotedName_ + QStringLiteral(" AS ") + inStatements;
    selectList_ = qualified.join(QStringLiteral(", "));
}

QString TableDesc::rowid() const { return quoted(nameInStatements()) + QStringLiteral(".rowid"); }

QStringList TableDesc::checkForWrite(const ColumnValues& present, bool isInsert) const {
    QStringList problems;
    for (const auto& c : shape_->columns) {
        if (!c.enumName.isEmpty()) continue;
        const SqlValue* value = nullptr;
        // The scan does not stop at a match, so the last pair counts if a name occurs twice.
        for (const auto& [name, v] : present)
            if (name == c.name) value = &v;
        // A null in a non-nullable column is reported for inserts and updates alike, a missing
        // column only for inserts, since an update leaves it as stored.
        if (value && isNull(*value) && !c.nullable)
            problems << QStringLiteral("%1: not nullable and has no default, so a null cannot be stored").arg(c.name);
        else if (!value && isInsert && c.requiredOnInsert())
            problems << QStringLiteral("%1: a required value is missing").arg(c.name);
    }
    return problems;
}

void TableDesc::requireWritable(const ColumnValues& present, bool isInsert) const {
    const QStringList problems = checkForWrite(present, isInsert);
    if (problems.isEmpty()) return;
    throw DataError(QStringLiteral("Invalid data for %1: %2").arg(shape_->name, problems.join(QStringLiteral("; "))),
                    problems);
}

}  // namespace orvel::data
