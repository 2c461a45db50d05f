/*
 * Converts the callee's receptionist settings to and from JSON and applies partial changes to
 * them. Reading is lenient about unknown modes and out-of-range delays but throws on wrong types
 * for most fields, so callers of parseSecretarySettings must expect an exception. Modes travel as
 * wire names, and both directions go through secretaryModeWire, which keeps them in step.
 */
#include "calls/secretary/SecretarySettings.h"

#include <cmath>

#include "calls/wire/CallJson.h"
#include "calls/wire/CallWireErrors.h"

namespace orvel::calls {

using calljson::Json;

namespace {
// Sets the order in which modes are written and the modes that can be read back, so a new mode has
// to be added here as well as in secretaryModeWire.
constexpr SecretaryMode kModes[] = {SecretaryMode::dnd, SecretaryMode::noAnswer, SecretaryMode::busy};
}

QString secretaryModeWire(SecretaryMode mode) {
    switch (mode) {
        case SecretaryMode::dnd:
            return QStringLiteral("dnd");
        case SecretaryMode::noAnswer:
            return QStringLiteral("no_answer");
        case SecretaryMode::busy:
            return QStringLiteral("busy");
    }
    return {};
}

std::optional<SecretaryMode> secretaryModeFromWire(const std::string& text) {
    for (SecretaryMode mode : kModes)
        if (secretaryModeWire(mode).toStdString() == text) return mode;
    return std::nullopt;
}

Json secretarySettingsToJson(const SecretarySettings& settings) {
    Json map = Json::object();
    Json modes = Json::array();
    for (SecretaryMode mode : kModes)
        if (settings.modes.contains(mode)) modes.push_back(secretaryModeWire(mode).toStdString());
    map["modes"] = std::move(modes);
    map["after_sec"] = settings.afterSec;
    if (!settings.greeting.isEmpty()) map["greeting"] = settings.greeting.toStdString();
    if (!settings.ownerName.isEmpty()) map["owner_name"] = settings.ownerName.toStdString();
    map["transcript"] = settings.transcript;
    return map;
}

SecretarySettings parseSecretarySettings(const Json& map) {
    calljson::requireObject(map, "secretary settings");
    SecretarySettings settings;
    // Missing or null modes give an empty set, and a repeated mode just sets the same bit again.
    if (map.contains("modes") && !map.at("modes").is_null()) {
        const Json& modes = map.at("modes");
        if (!modes.is_array()) throw CallTypeError(QStringLiteral("\"modes\" must be a list"));
        for (const Json& item : modes)
            if (item.is_string())
                if (const auto mode = secretaryModeFromWire(item.get<std::string>())) settings.modes.add(*mode);
    }
    if (map.contains("after_sec") && !map.at("after_sec").is_null()) {
        const Json& after = map.at("after_sec");
        if (!after.is_number()) throw CallTypeError(QStringLiteral("\"after_sec\" must be a number"));
        // The range is applied while the value is still a double, because casting one that does
        // not fit an int is undefined. So 12.9 gives 12, 9000 gives 3600 and -3 gives 20, while
        // -0.5 is cut to zero first and gives 0. The negated comparison also sends NaN to the
        // default.
        const double value = std::trunc(after.get<double>());
        // A negative delay is not read as "at once".
        settings.afterSec = !(value >= 0)                              ? SecretarySettings::kDefaultAfterSec
                            : value >= SecretarySettings::kMaxAfterSec ? SecretarySettings::kMaxAfterSec
                                                                       : int(value);
    }
    settings.greeting = calljson::optionalString(map, "greeting").value_or(QString());
    settings.ownerName = calljson::optionalString(map, "owner_name").value_or(QString());
    // The type is tested before get<bool>(), which would throw on anything else; 1 or "true"
    // simply reads as false.
    settings.transcript =
        map.contains("transcript") && map.at("transcript").is_boolean() && map.at("transcript").get<bool>();
    return settings;
}

// An unset field keeps its old value, while a set but empty string clears the greeting or the
// name. The delay is copied as given, without the range check of parsing.
SecretarySettings copySecretarySettings(const SecretarySettings& settings, const SecretarySettingsChange& change) {
    SecretarySettings next = settings;
    if (change.modes) next.modes = *change.modes;
    if (change.afterSec) next.afterSec = *change.afterSec;
    if (change.greeting) next.greeting = *change.greeting;
    if (change.ownerName) next.ownerName = *change.ownerName;
    if (change.transcript) next.transcript = *change.transcript;
    return next;
}

}  // namespace orvel::calls
