#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>
#include <utility>

#include "data/db/SqlCodec.h"
#include "data/db/SqlValue.h"
#include "data/store/Companions.h"

// The table-driven forms of rows and companions: building a row from a result row, the present
// columns of a companion, the checks before a write, the text and JSON forms, and hashing. Field
// names come from the table descriptors, fields from each record's `members()`.

namespace orvel::data {
namespace forms {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsColumnValue : std::false_type {};
template <class T>
struct IsColumnValue<ColumnValue<T>> : std::true_type {
    using Inner = T;
};

// Text of one value.
inline QString text(const QString& v) { return v; }
inline QString text(qint64 v) { return QString::number(v); }
inline QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString text(const DbDateTime& v) { return v.toDisplayText(); }
QString text(const QByteArray& bytes);
template <StoredEnum E>
QString text(E v) {
    return QLatin1String(EnumTraits<E>::name) + u'.' + QLatin1String(enumValueName(v));
}
template <class T>
QString text(const std::optional<T>& v) {
    return v ? text(*v) : QStringLiteral("null");
}
template <class T>
QString text(const ColumnValue<T>& v) {
    return v.present() ? QStringLiteral("Value(") + text(v.value()) + u')' : QStringLiteral("Value.absent()");
}

// JSON of one value.
inline nlohmann::ordered_json json(const QString& v) { return v.toStdString(); }
inline nlohmann::ordered_json json(qint64 v) { return v; }
inline nlohmann::ordered_json json(bool v) { return v; }
inline nlohmann::ordered_json json(const DbDateTime& v) { return v.millisSinceEpoch(); }
nlohmann::ordered_json json(const QByteArray& bytes);
template <StoredEnum E>
nlohmann::ordered_json json(E v) {
    return int(v);
}
template <class T>
nlohmann::ordered_json json(const std::optional<T>& v) {
    return v ? json(*v) : nlohmann::ordered_json(nullptr);
}

// Hash of one value.
template <class T>
size_t hashOne(const T& v) {
    if constexpr (IsOptional<T>::value)
        return v ? hashOne(*v) + 1 : 0;
    else if constexpr (std::is_enum_v<T>)
        return ::qHash(int(v));
    else if constexpr (IsColumnValue<T>::value)
        return v.present() ? hashOne(v.value()) * 31 + 7 : 0;
    else if constexpr (std::is_same_v<T, DbDateTime>)
        return qHash(v);
    else if constexpr (std::is_same_v<T, bool>)
        return v ? 1231 : 1237;
    else
        return ::qHash(v);
}

// Field names of a record: its table's columns, then "rowid" for companions that carry one.
template <class R>
QString fieldName(size_t i) {
    const auto& columns = R::shape().columns;
    return i < columns.size() ? columns[i].field : QStringLiteral("rowid");
}

template <class R>
QString sqlName(size_t i) {
    const auto& columns = R::shape().columns;
    return i < columns.size() ? columns[i].name : QStringLiteral("rowid");
}

template <class R, class F>
void forEachField(const R& record, F&& f) {
    std::apply(
        [&](auto... member) {
            size_t i = 0;
            (f(i++, record.*member), ...);
        },
        R::members());
}

// One field from its stored value (nullptr when the result lacks the column). `key` names the
// column in errors; it is only called when the value does not fit.
template <class T, class Key>
T readField(const SqlValue* v, Key&& key) {
    if constexpr (IsOptional<T>::value) {
        if (!v || isNull(*v)) return std::nullopt;
        try {
            return fromSql<T>(*v);
        } catch (const DataError& e) {
            throw DataError(QStringLiteral("%1: %2").arg(key(), QString::fromStdString(e.what())));
        }
    } else {
        if (!v || isNull(*v)) throw DataError(QStringLiteral("No value for the column %1").arg(key()));
        try {
            return fromSql<T>(*v);
        } catch (const DataError& e) {
            throw DataError(QStringLiteral("%1: %2").arg(key(), QString::fromStdString(e.what())));
        }
    }
}

// Builds a record field by field; `valueOf(i)` gives the stored value of column i.
template <class R, class ValueOf>
R buildRecord(const QString& prefix, ValueOf&& valueOf) {
    R record{};
    std::apply(
        [&](auto... member) {
            size_t i = 0;
            auto readOne = [&](auto m) {
                using Field = std::remove_cvref_t<decltype(record.*m)>;
                const size_t index = i++;
                record.*m = readField<Field>(valueOf(index), [&] {
                    return prefix.isEmpty() ? sqlName<R>(index) : prefix + u'.' + sqlName<R>(index);
                });
            };
            (readOne(member), ...);
        },
        R::members());
    return record;
}

}  // namespace forms

// Builds a row record from one result row; with a prefix the keys are "prefix.column".
template <class R>
R fromResultRow(const ResultRow& row, const QString& prefix = {}) {
    return forms::buildRecord<R>(prefix, [&](size_t i) {
        return row.find(prefix.isEmpty() ? forms::sqlName<R>(i) : prefix + u'.' + forms::sqlName<R>(i));
    });
}

// Builds the records of a whole result, finding each column's position once.
template <class R>
std::vector<R> rowsFrom(const ResultRows& rows) {
    std::vector<R> out;
    if (rows.empty()) return out;
    const QStringList& names = rows.front().names();
    constexpr size_t fieldCount = std::tuple_size_v<decltype(R::members())>;
    std::array<qsizetype, fieldCount> position{};
    for (size_t i = 0; i < fieldCount; ++i) position[i] = names.indexOf(forms::sqlName<R>(i));
    out.reserve(rows.size());
    for (const auto& r : rows)
        out.push_back(forms::buildRecord<R>({}, [&](size_t i) -> const SqlValue* {
            return position[i] < 0 ? nullptr : &r.values()[size_t(position[i])];
        }));
    return out;
}

// SQL name and stored value of every present column, in column order (an enumeration becomes its
// index). Throws std::invalid_argument for a value that has no stored form.
template <class C>
ColumnValues presentColumns(const C& companion) {
    ColumnValues out;
    forms::forEachField(companion, [&](size_t i, const auto& cv) {
        if (cv.present()) out.emplace_back(forms::sqlName<C>(i), toSql(cv.value()));
    });
    return out;
}

// One problem per faulty column; empty when the write may run.
template <class C>
QStringList checkForWrite(const TableDesc& table, const C& companion, bool isInsert) {
    ColumnValues presence;
    forms::forEachField(companion, [&](size_t i, const auto& cv) {
        using Inner = typename forms::IsColumnValue<std::remove_cvref_t<decltype(cv)>>::Inner;
        if (!cv.present()) return;
        bool null = false;
        if constexpr (forms::IsOptional<Inner>::value) null = !cv.value().has_value();
        presence.emplace_back(forms::sqlName<C>(i), null ? SqlValue{} : SqlValue{qint64(0)});
    });
    return table.checkForWrite(presence, isInsert);
}

// "ChatRow(id: a, title: b, ...)"; companions show each ColumnValue ("Value(x)" or "Value.absent()").
template <class R>
QString toText(const R& record) {
    QStringList parts;
    forms::forEachField(record, [&](size_t i, const auto& v) {
        parts << forms::fieldName<R>(i) + QStringLiteral(": ") + forms::text(v);
    });
    return QLatin1String(R::recordName) + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

// One member per field, keyed by the field name, in field order.
template <class R>
nlohmann::ordered_json toJson(const R& row) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    forms::forEachField(row,
                        [&](size_t i, const auto& v) { out[forms::fieldName<R>(i).toStdString()] = forms::json(v); });
    return out;
}

// Combines the field hashes in field order; equal records hash equal (not stable across runs).
template <class R>
size_t hashOf(const R& record) {
    size_t seed = ::qHash(QLatin1String(R::recordName));
    forms::forEachField(record, [&](size_t, const auto& v) { seed = seed * 1000003u ^ forms::hashOne(v); });
    return seed;
}

inline size_t qHash(const ChatRow& r, size_t seed = 0) { return hashOf(r) ^ seed; }
inline size_t qHash(const MessageRow& r, size_t seed = 0) { return hashOf(r) ^ seed; }
inline size_t qHash(const OutboxRow& r, size_t seed = 0) { return hashOf(r) ^ seed; }
inline size_t qHash(const ContactRow& r, size_t seed = 0) { return hashOf(r) ^ seed; }
inline size_t qHash(const ChatsCompanion& c, size_t seed = 0) { return hashOf(c) ^ seed; }
inline size_t qHash(const MessagesCompanion& c, size_t seed = 0) { return hashOf(c) ^ seed; }
inline size_t qHash(const OutboxCompanion& c, size_t seed = 0) { return hashOf(c) ^ seed; }
inline size_t qHash(const ContactsCompanion& c, size_t seed = 0) { return hashOf(c) ^ seed; }

}  // namespace orvel::data
