/*
 * Reads single fields out of JSON answers and turns them into Qt and C++ values. Every reader
 * finds its value through jsonField, so a missing key and a body that is no object look the same
 * to it. The lenient readers then fall back on a wrong type, while the strict ones throw; both
 * kinds share clampedInt for numbers.
 */
#include "account/JsonReaders.h"

#include <cmath>
#include <limits>

namespace orvel::account {

using data::badResponseException;
using data::Json;

namespace {

int clampedInt(const Json& value) {
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // Unsigned values go first because is_number_integer is also true for them. Read as a signed
    // 64-bit number, 2^63 would turn negative and clamp to the lowest int instead of the highest.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        return v > std::uint64_t(hi) ? int(hi) : int(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        return v < std::int64_t(lo) ? int(lo) : v > std::int64_t(hi) ? int(hi) : int(v);
    }
    // Fractions are cut before the range check: -2.7 gives -2, and 3e9 gives 2147483647.
    const double v = std::trunc(value.get<double>());
    // NaN compares false with both limits, so without this line it would reach the cast to int,
    // which is undefined for it.
    if (std::isnan(v)) return 0;
    return v < lo ? int(lo) : v > hi ? int(hi) : int(v);
}

bool isAbsent(const Json* value) { return !value || value->is_null(); }

}  // namespace

const Json* jsonField(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    // The pointer leads into the caller's object, so it must not be used after that object is
    // changed or destroyed.
    return it == object.end() ? nullptr : &*it;
}

std::optional<QString> nonEmptyString(const Json& object, const char* key) {
    const Json* value = jsonField(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    QString text = QString::fromStdString(value->get<std::string>());
    if (text.isEmpty()) return std::nullopt;
    return text;
}

int lenientInt(const Json& object, const char* key, int fallback) {
    const Json* value = jsonField(object, key);
    if (!value || !value->is_number()) return fallback;
    return clampedInt(*value);
}

bool isJsonTrue(const Json& object, const char* key) {
    const Json* value = jsonField(object, key);
    // The type check comes before get, which would throw for a non-boolean; 1 and "true" therefore
    // count as false.
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<QDateTime> isoDateTime(const Json& object, const char* key) {
    const Json* value = jsonField(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    // Text with neither "Z" nor an offset is read as local time.
    const QDateTime time = QDateTime::fromString(QString::fromStdString(value->get<std::string>()), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return time;
}

QString strictString(const Json& object, const char* key, const QString& language) {
    // Absent, null and "" all end up as empty text here; use strictOptionalString where they must
    // be told apart.
    return strictOptionalString(object, key, language).value_or(QString());
}

std::optional<QString> strictOptionalString(const Json& object, const char* key, const QString& language) {
    const Json* value = jsonField(object, key);
    if (isAbsent(value)) return std::nullopt;
    if (!value->is_string()) throw badResponseException(language);
    return QString::fromStdString(value->get<std::string>());
}

int strictCount(const Json& object, const char* key, const QString& language) {
    const Json* value = jsonField(object, key);
    if (isAbsent(value)) return 0;
    if (!value->is_number()) throw badResponseException(language);
    return clampedInt(*value);
}

}  // namespace orvel::account
