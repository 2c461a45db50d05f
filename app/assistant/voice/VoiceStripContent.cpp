/*
 * Maps a voice state to the strip's look: visibility first, then text and button, with errors
 * handled apart from the running phases. Nothing is kept between calls. voiceStripButtonLabel then
 * turns the chosen button into its caption.
 */
#include "assistant/voice/VoiceStripContent.h"

#include "assistant/voice/VoiceTexts.h"
#include "core/text/AppStrings.h"

namespace orvel::assistant {

namespace {

// not_available has no line of its own here, so it gets the last text, just like an unknown code.
QString errorText(const QString& code) {
    if (code == QLatin1String("empty")) return uiText(voice_texts::sayWhatToDo);
    if (code == QLatin1String("no_match")) return uiText(voice_texts::didNotCatch);
    if (code == QLatin1String("no_permission")) return uiText(voice_texts::microphoneNeeded);
    return uiText(voice_texts::typeInstead);
}

}  // namespace

VoiceStripContent voiceStripContent(const VoiceState& state) {
    VoiceStripContent content;
    switch (state.phase) {
        case VoicePhase::cue:
        case VoicePhase::listening:
        case VoicePhase::thinking:
            content.visible = true;
            break;
        case VoicePhase::error:
            // An error without a code stays hidden, which keeps the dereferences of errorCode
            // below valid.
            content.visible = state.errorCode.has_value();
            break;
        case VoicePhase::idle:
        case VoicePhase::done:
            break;
    }
    if (!content.visible) return content;
    if (state.phase == VoicePhase::error) {
        content.error = true;
        content.text = errorText(*state.errorCode);
        content.button =
            *state.errorCode == QLatin1String("not_available") ? VoiceStripButton::typeInstead : VoiceStripButton::none;
        return content;
    }
    // Only cue and listening fall back to the prompt; thinking with no text shows an empty line.
    content.text =
        state.text.isEmpty() && state.phase != VoicePhase::thinking ? uiText(voice_texts::listening) : state.text;
    content.button = VoiceStripButton::cancel;
    return content;
}

QString voiceStripButtonLabel(VoiceStripButton button) {
    switch (button) {
        case VoiceStripButton::cancel:
            return uiText(voice_texts::cancel);
        case VoiceStripButton::typeInstead:
            return uiText(voice_texts::type);
        case VoiceStripButton::none:
            return {};
    }
    return {};
}

}  // namespace orvel::assistant
