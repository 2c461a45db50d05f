/*
 * Drives one recognition for the listening sheet. attached() starts it, results and failures
 * update the displayed text, and a final text, done() or cancel() all end in close(), which stops
 * the recognition and pops the sheet once.
 */
#include "assistant/voice/VoiceSheetModel.h"

#include "assistant/voice/VoiceProviders.h"
#include "assistant/voice/VoiceTexts.h"
#include "core/text/AppStrings.h"
#include "design/kit/sheets/SheetRoutes.h"

namespace orvel::assistant {

VoiceSheetModel::VoiceSheetModel(QObject* parent) : ScopedViewModel(parent) {}

// Defined here because the unique_ptr member needs the complete SpeechListening, which the header
// only declares.
VoiceSheetModel::~VoiceSheetModel() = default;

void VoiceSheetModel::setOnDeviceOnly(bool value) {
    if (value == onDeviceOnly_) return;
    onDeviceOnly_ = value;
    emit onDeviceOnlyChanged();
}

void VoiceSheetModel::setSheet(QQuickItem* sheet) {
    if (sheet_ == sheet) return;
    sheet_ = sheet;
    emit sheetChanged();
}

QString VoiceSheetModel::displayText() const {
    // An error hides text heard earlier, and the listening prompt shows only while there is
    // neither.
    if (!error_.isEmpty()) return error_;
    if (!heard_.isEmpty()) return heard_;
    return uiText(voice_texts::listening);
}

QString VoiceSheetModel::cancelLabel() const { return uiText(voice_texts::cancel); }
QString VoiceSheetModel::doneLabel() const { return uiText(voice_texts::done); }

void VoiceSheetModel::attached() {
    const std::shared_ptr<SpeechEngine> speech = container()->read(speechEngineProvider);
    if (!speech) return;
    const std::shared_ptr<const bool> alive = this->alive();
    SpeechListening::Handlers handlers;
    // The callbacks hold the alive flag by value, so one arriving after the model is destroyed
    // returns before touching it.
    handlers.onResult = [this, alive](const SpeechResult& result) {
        if (!*alive) return;
        heard_ = result.text;
        emit textChanged();
        const QString trimmed = result.text.trimmed();
        // Partial results only update the display; a final result of nothing but spaces leaves the
        // sheet open.
        if (result.isFinal && !trimmed.isEmpty()) close(trimmed);
    };
    handlers.onFailure = [this, alive](std::exception_ptr error) {
        if (*alive) failed(error);
    };
    // The flag is read once here, so changing onDeviceOnly later does not affect this recognition.
    listening_ = speech->listen(onDeviceOnly_, std::move(handlers));
}

void VoiceSheetModel::failed(std::exception_ptr error) {
    QString code;
    try {
        // Rethrowing is the way to get at the type behind an exception_ptr. Anything but a
        // SpeechError leaves the code empty and ends in the general message.
        std::rethrow_exception(error);
    } catch (const SpeechError& e) {
        code = e.code;
    } catch (...) {}
    if (code == QLatin1String("no_match"))
        error_ = uiText(voice_texts::didNotCatch);
    else if (code == QLatin1String("no_permission"))
        error_ = uiText(voice_texts::noMicrophoneAccess);
    else if (code == QLatin1String("network"))
        error_ = uiText(voice_texts::noConnection);
    else
        error_ = uiText(voice_texts::recognitionUnavailable);
    emit textChanged();
}

void VoiceSheetModel::cancel() { close(QVariant()); }

void VoiceSheetModel::done() {
    const QString trimmed = heard_.trimmed();
    if (!trimmed.isEmpty() && error_.isEmpty()) close(trimmed);
}

void VoiceSheetModel::close(const QVariant& result) {
    if (closed_) return;
    // Set before cancelling, so a result or a button press that comes in meanwhile cannot pop a
    // second time.
    closed_ = true;
    if (listening_) listening_->cancel();
    if (sheet_) design::popWithResult(sheet_, result);
}

}  // namespace orvel::assistant
