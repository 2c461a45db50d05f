/*
 * Turns method calls on a channel into commands for a lazily made voice output, and that output's
 * reports into replies. A play request stays unanswered while its file loads: its result waits in
 * pendingStart_ until the output reports playing, invalid or failed, the timer fires, or another
 * play replaces it. Whichever comes first goes through answerStart, which empties pendingStart_,
 * so one start gets one reply. Calls other than play are answered at once.
 */
#include "VoicePlayer.h"

#include <QFileInfo>

#include "HostLog.h"
#include "orvel/engine/ModuleFile.h"

namespace orvel::host {

using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// A missing key and a value that yields no integer both count as 0.
qint64 intArgument(const EncodableValue& arguments, const char* key) {
    const EncodableValue* value = arguments.find(key);
    return value ? value->asInt().value_or(0) : 0;
}

// Speeds not above zero fall back to normal: 1.5 stays 1.5 and an integer 2 becomes 2.0, while 0,
// -1 and NaN give 1.0.
double speedArgument(const EncodableValue& arguments) {
    const EncodableValue* value = arguments.find("speed");
    if (!value) return 1.0;
    if (const double* d = value->getIf<double>()) return *d > 0 ? *d : 1.0;
    if (auto i = value->asInt(); i && *i > 0) return static_cast<double>(*i);
    return 1.0;
}

}  // namespace

VoicePlayer::VoicePlayer(engine::BinaryMessenger* messenger, QString moduleFolder, int startTimeoutMs, QObject* parent)
    : QObject(parent),
      moduleFolder_(std::move(moduleFolder)),
      channel_(std::make_unique<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel))) {
    startTimeout_.setSingleShot(true);
    startTimeout_.setInterval(startTimeoutMs);
    // The timer runs only while a start is pending, and a start becomes pending only once the
    // output exists, so output_ is set here.
    connect(&startTimeout_, &QTimer::timeout, this, [this] {
        qCWarning(lcHost) << "voice playback did not start in time";
        output_->stop();
        answerStart(false);
    });
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            handle(call, std::move(result));
        });
}

VoicePlayer::~VoicePlayer() {
    // The waiting caller gets its answer while the channel still exists.
    startTimeout_.stop();
    if (pendingStart_) pendingStart_->success(EncodableValue(false));
    channel_.reset();
    // Stops the sound and reports nothing more; the module itself stays loaded.
    output_.reset();
}

VoiceOutput* VoicePlayer::output(QString* error) {
    // Only success is kept: after a failed load output_ stays null, so the next play tries again.
    if (output_) return output_.get();
    auto create = reinterpret_cast<VoiceOutputCreateFn>(engine::loadModuleEntry(
        module_, moduleFolder_, QString::fromLatin1(kVoiceModuleFile), kVoiceModuleEntry, error));
    if (!create) return nullptr;
    output_.reset(create(this));
    if (!output_ && error) *error = QStringLiteral("the voice module made no output");
    return output_.get();
}

void VoicePlayer::handle(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    const QString& method = call.method;
    if (method == QLatin1String("play")) return play(call.arguments, std::move(result));
    // Before the first play nothing has been loaded: nothing to pause or move, position 0 of 0.
    if (method == QLatin1String("pause")) {
        if (output_) output_->pause();
        return result->success();
    }
    if (method == QLatin1String("position")) {
        EncodableMap answer;
        // On 64-bit Linux qint64 and int64_t are distinct types; the cast fixes which one is
        // encoded.
        answer.emplace_back(EncodableValue("ms"),
                            EncodableValue(static_cast<int64_t>(output_ ? output_->positionMs() : 0)));
        answer.emplace_back(EncodableValue("total"),
                            EncodableValue(static_cast<int64_t>(output_ ? output_->durationMs() : 0)));
        answer.emplace_back(EncodableValue("playing"), EncodableValue(output_ && output_->playing()));
        return result->success(EncodableValue(std::move(answer)));
    }
    if (method == QLatin1String("seek")) {
        if (output_) output_->seek(std::max<qint64>(0, intArgument(call.arguments, "ms")));
        return result->success();
    }
    if (method == QLatin1String("setSpeed")) {
        if (output_) output_->setSpeed(speedArgument(call.arguments));
        return result->success();
    }
    result->notImplemented();
}

void VoicePlayer::play(const EncodableValue& arguments, std::unique_ptr<engine::MethodResult> result) {
    // A start still waiting is superseded.
    answerStart(false);
    const EncodableValue* pathValue = arguments.find("path");
    const QString path = pathValue ? pathValue->asString().value_or(QString()) : QString();
    // Checked before output() is called, so a missing file does not load the module.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        qCInfo(lcHost) << "voice file missing";
        return result->success(EncodableValue(false));
    }
    QString error;
    VoiceOutput* voice = output(&error);
    if (!voice) {
        qCWarning(lcHost).noquote() << "no voice playback:" << error;
        return result->error(QString::fromLatin1(kUnavailable), error);
    }
    if (!voice->hasAudioOutput()) {
        qCInfo(lcHost) << "no audio output";
        return result->success(EncodableValue(false));
    }
    // The result, start position and timer are set before open, so a report made from within open
    // already finds them.
    pendingStart_ = std::move(result);
    startFrom_ = std::max<qint64>(0, intArgument(arguments, "from"));
    startTimeout_.start();
    voice->open(path, speedArgument(arguments));
}

void VoicePlayer::voiceLoaded() {
    // A load reported after its start was answered, for example by the timeout, must not start the
    // sound.
    if (pendingStart_ && !output_->playing()) output_->play(startFrom_);
}

void VoicePlayer::voiceInvalid() { answerStart(false); }

void VoicePlayer::voicePlaying() {
    if (pendingStart_) answerStart(true);
}

void VoicePlayer::voiceEnded() {
    // While a new start waits, an end belongs to the voice it replaces and is not announced.
    if (pendingStart_) return;
    channel_->invokeMethod(
        QStringLiteral("playDone"), {}, [](const EncodableValue&) {}, [](std::exception_ptr) {});
}

void VoicePlayer::voiceFailed(const QString& error) {
    qCWarning(lcHost).noquote() << "voice playback failed:" << error;
    answerStart(false);
}

void VoicePlayer::answerStart(bool started) {
    if (!pendingStart_) return;
    startTimeout_.stop();
    // Taken out before stop, so a report that stop triggers finds nothing pending and cannot
    // answer a second time.
    auto result = std::move(pendingStart_);
    if (!started) output_->stop();
    result->success(EncodableValue(started));
}

}  // namespace orvel::host
