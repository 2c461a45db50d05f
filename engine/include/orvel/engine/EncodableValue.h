#pragma once

#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "orvel/engine/Export.h"

namespace orvel::engine {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
// Maps keep their entries in order; keys compare by value.
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

// A value of the standard message encoding.
class ORVEL_ENGINE_API EncodableValue {
public:
    using Variant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, std::vector<uint8_t>,
                                 std::vector<int32_t>, std::vector<int64_t>, std::vector<double>, EncodableList,
                                 EncodableMap, std::vector<float>>;

    EncodableValue() = default;
    EncodableValue(std::nullptr_t) {}
    EncodableValue(bool v) : v_(v) {}
    EncodableValue(int32_t v) : v_(v) {}
    EncodableValue(int64_t v) : v_(v) {}
    // qint64 is `long long`, a type distinct from int64_t here.
    template <class T, std::enable_if_t<std::is_same_v<T, long long> && !std::is_same_v<T, int64_t>, int> = 0>
    EncodableValue(T v) : v_(static_cast<int64_t>(v)) {}
    EncodableValue(double v) : v_(v) {}
    EncodableValue(const char* v) : v_(std::string(v)) {}
    EncodableValue(std::string v) : v_(std::move(v)) {}
    EncodableValue(const QString& v) : v_(v.toStdString()) {}
    EncodableValue(std::vector<uint8_t> v) : v_(std::move(v)) {}
    EncodableValue(std::vector<int32_t> v) : v_(std::move(v)) {}
    EncodableValue(std::vector<int64_t> v) : v_(std::move(v)) {}
    EncodableValue(std::vector<double> v) : v_(std::move(v)) {}
    EncodableValue(std::vector<float> v) : v_(std::move(v)) {}
    EncodableValue(EncodableList v) : v_(std::move(v)) {}
    EncodableValue(EncodableMap v) : v_(std::move(v)) {}

    const Variant& variant() const { return v_; }
    Variant& variant() { return v_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(v_);
    }
    template <class T>
    const T* getIf() const {
        return std::get_if<T>(&v_);
    }

    // Convenience reads: none when the type differs.
    std::optional<bool> asBool() const;
    std::optional<int64_t> asInt() const;  // int32 or int64
    std::optional<QString> asString() const;
    const EncodableList* asList() const { return getIf<EncodableList>(); }
    const EncodableMap* asMap() const { return getIf<EncodableMap>(); }
    // Looks up a string key in a map value; null when absent or not a map.
    const EncodableValue* find(const char* key) const;

    bool operator==(const EncodableValue& other) const;
    bool operator!=(const EncodableValue& other) const { return !(*this == other); }

private:
    Variant v_;
};

// Conversions to and from Qt values (maps become QVariantMap, lists QVariantList, strings QString,
// byte lists QByteArray). Map keys that are not strings are skipped going to QVariantMap.
ORVEL_ENGINE_API QVariant toQVariant(const EncodableValue& value);
ORVEL_ENGINE_API EncodableValue fromQVariant(const QVariant& value);

}  // namespace orvel::engine
