/*
 * Converts between EncodableValue and QVariant in both directions and gives typed reads of a
 * stored value that answer nullopt or null on a mismatch. toQVariant visits the value with
 * ToQVariant, fromQVariant switches on the meta type, and both recurse through lists and maps. A
 * round trip may change the shape: an int32 vector comes back as a general list, and a map comes
 * back in key order without the entries whose key is not a string. A QVariant with no usable
 * conversion ends as a null value, not as an error.
 */
#include "orvel/engine/EncodableValue.h"

#include <QByteArray>
#include <QJSValue>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>
#include <limits>

namespace orvel::engine {

std::optional<bool> EncodableValue::asBool() const {
    if (const auto* b = getIf<bool>()) return *b;
    return std::nullopt;
}

// Widens an int32, so a caller need not care which width the number was stored in. A double gives
// nullopt, even a whole one such as 3.0.
std::optional<int64_t> EncodableValue::asInt() const {
    if (const auto* i = getIf<int32_t>()) return *i;
    if (const auto* l = getIf<int64_t>()) return *l;
    return std::nullopt;
}

std::optional<QString> EncodableValue::asString() const {
    if (const auto* s = getIf<std::string>()) return QString::fromStdString(*s);
    return std::nullopt;
}

// Scans the entries in order and skips keys that are not strings, so the first of two equal keys
// wins. The result points into the map and must not be used once the map changes or goes. A value
// that is not a map, a null key and a missing key give null alike.
const EncodableValue* EncodableValue::find(const char* key) const {
    const auto* map = asMap();
    if (!map || !key) return nullptr;
    for (const auto& [k, v] : *map) {
        const auto* s = k.getIf<std::string>();
        if (s && *s == key) return &v;
    }
    return nullptr;
}

bool EncodableValue::operator==(const EncodableValue& other) const { return v_ == other.v_; }

namespace {

template <class T>
QVariantList listOf(const std::vector<T>& values) {
    QVariantList out;
    out.reserve(static_cast<qsizetype>(values.size()));
    for (const T& v : values) out.append(QVariant::fromValue(v));
    return out;
}

// std::visit picks the overload for the stored alternative. The list and map overloads call
// toQVariant for their children, which visits again, so the recursion is as deep as the nesting.
struct ToQVariant {
    // An invalid QVariant stands for null; fromQVariant turns it back through UnknownType.
    QVariant operator()(std::monostate) const { return {}; }
    QVariant operator()(bool v) const { return v; }
    QVariant operator()(int32_t v) const { return static_cast<int>(v); }
    QVariant operator()(int64_t v) const { return static_cast<qint64>(v); }
    QVariant operator()(double v) const { return v; }
    QVariant operator()(const std::string& v) const { return QString::fromStdString(v); }
    QVariant operator()(const std::vector<uint8_t>& v) const {
        return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
    }
    QVariant operator()(const std::vector<int32_t>& v) const { return listOf(v); }
    // Does not use listOf: where int64_t is long, fromValue would store a Long, while the cast
    // stores a LongLong as the scalar overload does.
    QVariant operator()(const std::vector<int64_t>& v) const {
        QVariantList out;
        out.reserve(static_cast<qsizetype>(v.size()));
        for (int64_t x : v) out.append(static_cast<qint64>(x));
        return out;
    }
    QVariant operator()(const std::vector<double>& v) const { return listOf(v); }
    QVariant operator()(const std::vector<float>& v) const { return listOf(v); }
    QVariant operator()(const EncodableList& v) const {
        QVariantList out;
        out.reserve(static_cast<qsizetype>(v.size()));
        for (const auto& item : v) out.append(toQVariant(item));
        return out;
    }
    QVariant operator()(const EncodableMap& v) const {
        QVariantMap out;
        for (const auto& [key, value] : v) {
            const auto* s = key.getIf<std::string>();
            // QVariantMap has string keys, so an entry with another kind of key is left out.
            if (!s) continue;
            const QString name = QString::fromStdString(*s);
            // The first entry wins, as in find().
            if (!out.contains(name)) out.insert(name, toQVariant(value));
        }
        return out;
    }
};

// Picks the narrowest type that holds the number: 2147483647 stays int32, 2147483648 becomes
// int64, and from 9223372036854775808 on it becomes a double, which may round.
EncodableValue fromUnsigned(unsigned long long v) {
    if (v <= static_cast<unsigned long long>(std::numeric_limits<int32_t>::max()))
        return EncodableValue(static_cast<int32_t>(v));
    if (v <= static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()))
        return EncodableValue(static_cast<int64_t>(v));
    return EncodableValue(static_cast<double>(v));
}

EncodableValue fromMap(const QVariantMap& map) {
    EncodableMap out;
    out.reserve(static_cast<size_t>(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.emplace_back(EncodableValue(it.key()), fromQVariant(it.value()));
    return out;
}

}  // namespace

QVariant toQVariant(const EncodableValue& value) { return std::visit(ToQVariant{}, value.variant()); }

EncodableValue fromQVariant(const QVariant& value) {
    // The declared type picks the case, not the content: a null QVariant of type QString becomes
    // an empty string, not a null value.
    switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            return {};
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return static_cast<int32_t>(value.toInt());
        case QMetaType::Long:
        case QMetaType::LongLong:
            // Stays 64 bits wide whatever the number: a qlonglong 5 becomes int64 5, while a
            // qulonglong 5 goes through fromUnsigned and becomes int32 5.
            return static_cast<int64_t>(value.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return fromUnsigned(value.toULongLong());
        case QMetaType::Float:
        case QMetaType::Double:
            return value.toDouble();
        case QMetaType::QString:
            return value.toString();
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        }
        case QMetaType::QStringList: {
            EncodableList out;
            for (const QString& s : value.toStringList()) out.emplace_back(s);
            return out;
        }
        case QMetaType::QVariantList: {
            EncodableList out;
            for (const QVariant& item : value.toList()) out.push_back(fromQVariant(item));
            return out;
        }
        case QMetaType::QVariantMap:
            return fromMap(value.toMap());
        case QMetaType::QVariantHash: {
            // Sorted keys, so the encoding does not depend on hash order.
            const QVariantHash hash = value.toHash();
            QVariantMap sorted;
            for (auto it = hash.cbegin(); it != hash.cend(); ++it) sorted.insert(it.key(), it.value());
            return fromMap(sorted);
        }
        default:
            break;
    }
    // The id of QJSValue is not a compile-time constant, so it cannot be a case label.
    if (value.typeId() == qMetaTypeId<QJSValue>()) return fromQVariant(value.value<QJSValue>().toVariant());
    // The order decides for a type that converts to several of these: map first, then list, then
    // string.
    if (value.canConvert<QVariantMap>()) return fromMap(value.toMap());
    if (value.canConvert<QVariantList>()) return fromQVariant(QVariant(value.toList()));
    if (value.canConvert<QString>()) return value.toString();
    return {};
}

}  // namespace orvel::engine
