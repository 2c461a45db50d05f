/*
 * Converts C++ values to and from the forms SQLite stores. Each supported type has a codec, chosen
 * at compile time, with a kind for the column's declaration, a writer and a checking reader.
 * Booleans and enumerations read through the integer codec, and optionals wrap the codec of their
 * content to let NULL through. Date-times have two forms: the text kept in their own column, and
 * milliseconds since the epoch for comparing.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cmath>
#include <optional>
#include <type_traits>

#include "data/db/DbDateTime.h"
#include "data/db/DbErrors.h"
#include "data/db/SqlValue.h"

namespace orvel::data {

// What a column holds, which decides its declared type and how comparisons are written.
enum class ValueKind { Text, Integer, Boolean, DateTime, Bytes };

// An enumeration stored by index: specialise with `static constexpr const char* name` and
// `static constexpr std::array<const char*, N> values` (declaration order).
template <class E>
struct EnumTraits;

// Requires both members, so an enumeration without traits matches no codec and fails to compile
// when stored.
template <class E>
concept StoredEnum = std::is_enum_v<E> && requires {
    EnumTraits<E>::values;
    EnumTraits<E>::name;
};

template <StoredEnum E>
constexpr const char* enumValueName(E value) {
    // There is no range check here: the enumerators must run from 0 in the order of the names, and
    // the value must be one of them.
    return EnumTraits<E>::values[size_t(value)];
}

// Binding and reading of one value type in its stored form. fromSql throws DataError when the
// stored value does not fit.
template <class T>
struct SqlCodec;

template <>
struct SqlCodec<QString> {
    static constexpr ValueKind kind = ValueKind::Text;
    static SqlValue toSql(const QString& v) { return v; }
    // Every value but NULL can be read as text: an integer 42 gives "42", and a blob is decoded as
    // UTF-8.
    static QString fromSql(const SqlValue& v) {
        if (auto* s = std::get_if<QString>(&v)) return *s;
        if (auto* i = std::get_if<qint64>(&v)) return QString::number(*i);
        if (auto* d = std::get_if<double>(&v)) return QString::number(*d);
        if (auto* b = std::get_if<QByteArray>(&v)) return QString::fromUtf8(*b);
        throw DataError(QStringLiteral("NULL where a text is required"));
    }
};

template <>
struct SqlCodec<qint64> {
    static constexpr ValueKind kind = ValueKind::Integer;
    static SqlValue toSql(qint64 v) { return v; }
    static qint64 fromSql(const SqlValue& v) {
        if (auto* i = std::get_if<qint64>(&v)) return *i;
        // A real passes only when whole and inside the qint64 range: 3.0 reads as 3, 3.5 throws.
        // The bound lies below 2^63 (about 9.22e18), so the cast is defined; NaN fails the first
        // comparison and infinity the second.
        if (auto* d = std::get_if<double>(&v); d && std::trunc(*d) == *d && std::abs(*d) < 9.0e18) return qint64(*d);
        throw DataError(QStringLiteral("stored value is not an integer"));
    }
};

template <>
struct SqlCodec<bool> {
    static constexpr ValueKind kind = ValueKind::Boolean;
    static SqlValue toSql(bool v) { return qint64(v ? 1 : 0); }
    // Any non-zero integer counts as true; a text or NULL throws in the integer codec.
    static bool fromSql(const SqlValue& v) { return SqlCodec<qint64>::fromSql(v) != 0; }
};

template <>
struct SqlCodec<QByteArray> {
    static constexpr ValueKind kind = ValueKind::Bytes;
    static SqlValue toSql(const QByteArray& v) { return v; }
    static QByteArray fromSql(const SqlValue& v) {
        if (auto* b = std::get_if<QByteArray>(&v)) return *b;
        if (auto* s = std::get_if<QString>(&v)) return s->toUtf8();
        throw DataError(QStringLiteral("stored value is not a blob"));
    }
};

template <>
struct SqlCodec<DbDateTime> {
    static constexpr ValueKind kind = ValueKind::DateTime;
    static SqlValue toSql(const DbDateTime& v) { return v.toStoredText(); }
    static DbDateTime fromSql(const SqlValue& v) {
        if (auto* s = std::get_if<QString>(&v)) return DbDateTime::parseStored(*s);
        throw DataError(QStringLiteral("stored date-time is not a text"));
    }
};

template <StoredEnum E>
struct SqlCodec<E> {
    static constexpr ValueKind kind = ValueKind::Integer;
    static SqlValue toSql(E v) { return qint64(v); }
    static E fromSql(const SqlValue& v) {
        const qint64 index = SqlCodec<qint64>::fromSql(v);
        // Checked before the cast, since an index beyond the table has no name: with three values,
        // 0 to 2 pass, while -1 and 3 throw.
        if (index < 0 || index >= qint64(EnumTraits<E>::values.size()))
            throw DataError(
                QStringLiteral("index %1 is outside %2").arg(index).arg(QLatin1String(EnumTraits<E>::name)));
        return E(index);
    }
};

template <class T>
struct SqlCodec<std::optional<T>> {
    static constexpr ValueKind kind = SqlCodec<T>::kind;
    static SqlValue toSql(const std::optional<T>& v) { return v ? SqlCodec<T>::toSql(*v) : SqlValue{}; }
    static std::optional<T> fromSql(const SqlValue& v) {
        // NULL must be caught here, because the codecs for plain types throw on it.
        if (isNull(v)) return std::nullopt;
        return SqlCodec<T>::fromSql(v);
    }
};

template <class T>
SqlValue toSql(const T& v) {
    return SqlCodec<T>::toSql(v);
}

// The instant a date-time column's instant column holds: UTC milliseconds since the epoch (null
// for null). Throws DataError for a text that is not ISO 8601.
inline SqlValue storedInstant(const SqlValue& storedDateTime) {
    if (isNull(storedDateTime)) return SqlValue{};
    return DbDateTime::parseStored(SqlCodec<QString>::fromSql(storedDateTime)).millisSinceEpoch();
}
template <class T>
SqlValue instantOf(const T& v) {
    // Both date-time forms become milliseconds, to be compared with an instant column, and an
    // empty optional becomes NULL; other types keep their stored form.
    if constexpr (std::is_same_v<T, DbDateTime>)
        return v.millisSinceEpoch();
    else if constexpr (std::is_same_v<T, std::optional<DbDateTime>>)
        return v ? SqlValue{v->millisSinceEpoch()} : SqlValue{};
    else
        return toSql(v);
}

template <class T>
T fromSql(const SqlValue& v) {
    return SqlCodec<T>::fromSql(v);
}

}  // namespace orvel::data
