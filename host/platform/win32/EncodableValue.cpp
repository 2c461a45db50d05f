/*
 * Looks up entries of a map value by text key and reads them as a text or a flag, treating a wrong
 * type like a missing entry.
 */
#include "platform/win32/EncodableValue.h"

namespace orvel::host::win32 {

const EncodableValue* EncodableValue::find(std::string_view key) const {
    const auto* map = get<EncodableMap>();
    if (map == nullptr) return nullptr;
    // With duplicate keys the first entry wins, and keys that are not texts are passed over. The
    // pointer returned refers into this value's own map.
    for (const auto& [name, value] : *map) {
        const auto* text = name.get<std::string>();
        if (text != nullptr && *text == key) return &value;
    }
    return nullptr;
}

std::string readStringArg(const EncodableValue& arguments, std::string_view key) {
    const EncodableValue* value = arguments.find(key);
    const auto* text = value != nullptr ? value->get<std::string>() : nullptr;
    return text != nullptr ? *text : std::string();
}

bool readBoolArg(const EncodableValue& arguments, std::string_view key) {
    const EncodableValue* value = arguments.find(key);
    const auto* flag = value != nullptr ? value->get<bool>() : nullptr;
    return flag != nullptr && *flag;
}

}  // namespace orvel::host::win32
