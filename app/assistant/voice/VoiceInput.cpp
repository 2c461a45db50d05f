/*
 * Runs one press of the voice button from decision to heard text. ask() lets a single run through
 * at a time, decideVoiceInput() chooses between a notice and the listening sheet, and run() shows
 * the choice and reports the sheet's text. Both the model and the screen may disappear while run()
 * waits, so each is checked again afterwards.
 */
#include "assistant/voice/VoiceInput.h"

#include <QQuickItem>

#include "account/settings/AssistantSwitches.h"
#include "assistant/voice/VoiceProviders.h"
#include "assistant/voice/VoiceTexts.h"
#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"
#include "design/kit/sheets/SheetRoutes.h"
#include "design/kit/snacks/SnackScope.h"

namespace orvel::assistant {

QCoro::Task<VoiceInputDecision> decideVoiceInput(std::shared_ptr<SpeechEngine> speech, bool cloudFallback) {
    if (!speech) co_return VoiceInputDecision{uiText(voice_texts::voiceOnPhone)};
    const std::optional<SpeechCapabilities> probed = co_await speech->probeSpeechCapabilities();
    if (!probed) co_return VoiceInputDecision{uiText(voice_texts::voiceOnPhone)};
    SpeechCapabilities capabilities = *probed;
    bool permitted = capabilities.permission;
    if (!permitted) permitted = co_await speech->requestSpeechPermission();
    if (!permitted) {
        // A refused request is checked against the current capabilities once more before the user
        // is told to allow the microphone.
        capabilities = co_await speech->querySpeechCapabilities();
        permitted = capabilities.permission;
    }
    if (!permitted) co_return VoiceInputDecision{uiText(voice_texts::allowMicrophone)};
    // Without cloud fallback, on-device recognition is required and the flag is true. With it,
    // onDevice true also gives true, while onDevice false with network true gives false, which
    // permits recognition over the network.
    if (capabilities.onDevice || (cloudFallback && capabilities.network))
        co_return VoiceInputDecision{std::nullopt, cloudFallback ? capabilities.onDevice : true};
    co_return VoiceInputDecision{uiText(voice_texts::noOfflineRecognition)};
}

VoiceInputModel::VoiceInputModel(QObject* parent) : ScopedViewModel(parent) {}

void VoiceInputModel::setSheet(QQmlComponent* sheet) {
    if (sheet_ == sheet) return;
    sheet_ = sheet;
    emit sheetChanged();
}

void VoiceInputModel::ask(QQuickItem* context) {
    if (busy_ || !container()) return;
    busy_ = true;
    emit busyChanged();
    spawn(run(context), QStringLiteral("voice.input"));
}

QCoro::Task<> VoiceInputModel::run(QPointer<QQuickItem> context) {
    const std::shared_ptr<const bool> alive = this->alive();
    const std::shared_ptr<SpeechEngine> speech = container()->read(speechEngineProvider);
    const bool cloudFallback = container()->read(account::assistantSwitchesProvider).cloudFallback;
    std::optional<QString> text;
    // Failures are kept until busy_ is reset; thrown straight on, they would leave the button
    // blocked.
    std::exception_ptr failure;
    try {
        const VoiceInputDecision decision = co_await decideVoiceInput(speech, cloudFallback);
        // A screen that went away meanwhile shows nothing.
        if (*alive && context) {
            if (decision.notice) {
                if (design::SnackScope* snacks = design::SnackScope::nearest(context))
                    snacks->queue()->show(*decision.notice);
                emit noticed(*decision.notice);
            } else if (sheet_) {
                design::SheetOptions options;
                options.properties.insert(QStringLiteral("onDeviceOnly"), decision.onDeviceOnly);
                const QVariant closed = co_await design::showSheet(context, sheet_, options);
                // Only a non-empty string counts as heard. A cancelled sheet closes with an
                // invalid QVariant and so reports nothing.
                if (closed.typeId() == QMetaType::QString && !closed.toString().isEmpty()) text = closed.toString();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // With the model gone no member may be touched, so a kept failure is dropped here as well.
    if (!*alive) co_return;
    busy_ = false;
    emit busyChanged();
    if (failure) std::rethrow_exception(failure);
    // Emitted after busy_ is cleared, so a receiver can call ask() again at once.
    if (text) emit heard(*text);
}

}  // namespace orvel::assistant
