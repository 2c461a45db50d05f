#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvel::calls {

// When the receptionist answers, in this order.
enum class SecretaryMode { dnd, noAnswer, busy };

// "dnd", "no_answer", "busy".
QString secretaryModeWire(SecretaryMode mode);
std::optional<SecretaryMode> secretaryModeFromWire(const std::string& text);

// A set of modes, iterated in the modes' order.
class SecretaryModes {
public:
    SecretaryModes() = default;
    SecretaryModes(std::initializer_list<SecretaryMode> modes) {
        for (SecretaryMode m : modes) add(m);
    }
    bool contains(SecretaryMode mode) const { return bits_ & bit(mode); }
    void add(SecretaryMode mode) { bits_ |= bit(mode); }
    void remove(SecretaryMode mode) { bits_ &= ~bit(mode); }
    bool empty() const { return bits_ == 0; }
    friend bool operator==(const SecretaryModes&, const SecretaryModes&) = default;

private:
    static unsigned bit(SecretaryMode mode) { return 1u << unsigned(mode); }
    unsigned bits_ = 0;
};

// The callee's choices: when the receptionist answers and what it says.
struct SecretarySettings {
    static constexpr int kDefaultAfterSec = 20;
    // Delays read from outside are held to this range before they become an integer.
    static constexpr int kMaxAfterSec = 3600;

    SecretaryModes modes;
    int afterSec = kDefaultAfterSec;
    QString greeting;
    QString ownerName;
    bool transcript = false;

    friend bool operator==(const SecretarySettings&, const SecretarySettings&) = default;
};

// {"modes", "after_sec", "greeting" (when not empty), "owner_name" (when not empty), "transcript"}.
nlohmann::ordered_json secretarySettingsToJson(const SecretarySettings& settings);
// Unknown modes are skipped; after_sec is the integer part of a number (missing or null: 20), held to
// 0…kMaxAfterSec (a negative one reads as 20); "transcript" is true only for exactly true. A wrong type for "modes",
// "after_sec", "greeting" or "owner_name" throws CallTypeError.
SecretarySettings parseSecretarySettings(const nlohmann::ordered_json& map);

struct SecretarySettingsChange {
    std::optional<SecretaryModes> modes;
    std::optional<int> afterSec;
    std::optional<QString> greeting;
    std::optional<QString> ownerName;
    std::optional<bool> transcript;
};
SecretarySettings copySecretarySettings(const SecretarySettings& settings, const SecretarySettingsChange& change);

}  // namespace orvel::calls
