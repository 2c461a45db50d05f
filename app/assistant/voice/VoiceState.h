#pragma once

#include <QString>
#include <optional>

namespace orvel::assistant {

enum class VoicePhase { idle, cue, listening, thinking, done, error };

// The application-wide state of a voice request.
struct VoiceState {
    VoicePhase phase = VoicePhase::idle;
    QString text;                      // the heard or handled text
    std::optional<QString> errorCode;  // only in the phase error

    static VoiceState idle() { return {}; }
    static VoiceState of(VoicePhase phase, QString text = {}) { return {phase, std::move(text), std::nullopt}; }
    static VoiceState failed(QString code) { return {VoicePhase::error, {}, std::move(code)}; }
    friend bool operator==(const VoiceState&, const VoiceState&) = default;
};

// Where a voice request came from.
enum class VoiceEntrySource { appIntent, assist, button, hotkey, quickTile, shortcut, unknown, wakeWord, widget };

}  // namespace orvel::assistant
