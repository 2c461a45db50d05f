#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orvel::host::win32 {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
// Entries in the order they were written or read.
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

// A value of the engine's standard message encoding, in plain C++: texts are UTF-8.
class EncodableValue {
public:
    using Variant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
                                 std::vector<std::uint8_t>, std::vector<std::int32_t>, std::vector<std::int64_t>,
                                 std::vector<double>, EncodableList, EncodableMap>;

    EncodableValue() = default;
    EncodableValue(bool value) : value_(value) {}
    EncodableValue(std::int32_t value) : value_(value) {}
    EncodableValue(std::int64_t value) : value_(value) {}
    EncodableValue(double value) : value_(value) {}
    EncodableValue(std::string value) : value_(std::move(value)) {}
    EncodableValue(const char* value) : value_(std::string(value)) {}
    EncodableValue(std::vector<std::uint8_t> value) : value_(std::move(value)) {}
    EncodableValue(std::vector<std::int32_t> value) : value_(std::move(value)) {}
    EncodableValue(std::vector<std::int64_t> value) : value_(std::move(value)) {}
    EncodableValue(std::vector<double> value) : value_(std::move(value)) {}
    EncodableValue(EncodableList value) : value_(std::move(value)) {}
    EncodableValue(EncodableMap value) : value_(std::move(value)) {}

    const Variant& variant() const { return value_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }

    template <class T>
    const T* get() const {
        return std::get_if<T>(&value_);
    }
    // The value under the text key `key` when this is a map, else none.
    const EncodableValue* find(std::string_view key) const;

    bool operator==(const EncodableValue& other) const = default;

private:
    Variant value_;
};

// The text under `key` when `arguments` is a map and the value is a text, else empty.
std::string readStringArg(const EncodableValue& arguments, std::string_view key);
// True only when `arguments` is a map and the value under `key` is the boolean true.
bool readBoolArg(const EncodableValue& arguments, std::string_view key);

}  // namespace orvel::host::win32
