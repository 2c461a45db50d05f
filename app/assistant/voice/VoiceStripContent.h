#pragma once

#include <QString>

#include "assistant/voice/VoiceState.h"

namespace orvel::assistant {

enum class VoiceStripButton { none, cancel, typeInstead };

// What the voice strip shows for a voice state, in the current language.
struct VoiceStripContent {
    bool visible = false;
    bool error = false;
    QString text;
    VoiceStripButton button = VoiceStripButton::none;
    friend bool operator==(const VoiceStripContent&, const VoiceStripContent&) = default;
};

VoiceStripContent voiceStripContent(const VoiceState& state);
// The button's label; empty for none.
QString voiceStripButtonLabel(VoiceStripButton button);

}  // namespace orvel::assistant
