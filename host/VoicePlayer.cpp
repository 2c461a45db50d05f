#include "VoicePlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include "HostLog.h"

namespace orvel::host {

using engine::EncodableMap;
using engine::EncodableValue;

namespace {

qint64 intArgument(const EncodableValue& arguments, const char* key) {
    const EncodableValue* value = arguments.find(key);
    return value ? value->asInt().value_or(0) : 0;
}

double speedArgument(const EncodableValue& arguments) {
    const EncodableValue* value = arguments.find("speed");
    if (!value) return 1.0;
    if (const double* d = value->getIf<double>()) return *d > 0 ? *d : 1.0;
    if (auto i = value->asInt(); i && *i > 0) return static_cast<double>(*i);
    return 1.0;
}

}  // namespace

VoicePlayer::VoicePlayer(engine::BinaryMessenger* messenger, QObject* parent)
    : QObject(parent), channel_(std::make_unique<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel))) {
    startTimeout_.setSingleShot(true);
    startTimeout_.setInterval(kStartTimeoutMs);
    connect(&startTimeout_, &QTimer::timeout, this, [this] {
        qCWarning(lcHost) << "voice playback did not start in time";
        player_->stop();
        answerStart(false);
    });
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            handle(call, std::move(result));
        });
}

QMediaPlayer& VoicePlayer::player() {
    if (player_) return *player_;
    // Qt Multimedia (its media framework and the sound server) starts with the first voice played.
    player_ = std::make_unique<QMediaPlayer>();
    output_ = std::make_unique<QAudioOutput>();
    player_->setAudioOutput(output_.get());
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, &VoicePlayer::mediaStatusChanged);
    connect(player_.get(), &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState && pendingStart_) answerStart(true);
    });
    connect(player_.get(), &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString&) {
        qCWarning(lcHost) << "voice playback failed:" << error;
        answerStart(false);
    });
    return *player_;
}

VoicePlayer::~VoicePlayer() {
    if (player_) player_->disconnect(this);
    startTimeout_.stop();
    if (pendingStart_) pendingStart_->success(EncodableValue(false));
    channel_.reset();
    if (player_) player_->stop();
}

void VoicePlayer::handle(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    const QString& method = call.method;
    if (method == QLatin1String("play")) return play(call.arguments, std::move(result));
    // Before the first play nothing has been loaded: nothing to pause or move, position 0 of 0.
    if (method == QLatin1String("pause")) {
        if (player_) player_->pause();
        return result->success();
    }
    if (method == QLatin1String("position")) {
        EncodableMap answer;
        answer.emplace_back(EncodableValue("ms"),
                            EncodableValue(static_cast<int64_t>(player_ ? player_->position() : 0)));
        answer.emplace_back(EncodableValue("total"),
                            EncodableValue(static_cast<int64_t>(player_ ? player_->duration() : 0)));
        answer.emplace_back(EncodableValue("playing"),
                            EncodableValue(player_ && player_->playbackState() == QMediaPlayer::PlayingState));
        return result->success(EncodableValue(std::move(answer)));
    }
    if (method == QLatin1String("seek")) {
        if (player_) player_->setPosition(std::max<qint64>(0, intArgument(call.arguments, "ms")));
        return result->success();
    }
    if (method == QLatin1String("setSpeed")) {
        if (player_) player_->setPlaybackRate(speedArgument(call.arguments));
        return result->success();
    }
    result->notImplemented();
}

void VoicePlayer::play(const EncodableValue& arguments, std::unique_ptr<engine::MethodResult> result) {
    // A start still waiting is superseded.
    answerStart(false);
    const EncodableValue* pathValue = arguments.find("path");
    const QString path = pathValue ? pathValue->asString().value_or(QString()) : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        qCInfo(lcHost) << "voice file missing";
        return result->success(EncodableValue(false));
    }
    if (QMediaDevices::audioOutputs().isEmpty()) {
        qCInfo(lcHost) << "no audio output";
        return result->success(EncodableValue(false));
    }
    QMediaPlayer& media = player();
    output_->setDevice(QMediaDevices::defaultAudioOutput());
    pendingStart_ = std::move(result);
    startFrom_ = std::max<qint64>(0, intArgument(arguments, "from"));
    media.stop();
    media.setPlaybackRate(speedArgument(arguments));
    media.setSource(QUrl::fromLocalFile(path));
    startTimeout_.start();
    mediaStatusChanged();
}

void VoicePlayer::mediaStatusChanged() {
    switch (player_->mediaStatus()) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            if (pendingStart_ && player_->playbackState() != QMediaPlayer::PlayingState) {
                if (startFrom_ > 0) player_->setPosition(startFrom_);
                player_->play();
            }
            break;
        case QMediaPlayer::InvalidMedia:
            answerStart(false);
            break;
        case QMediaPlayer::EndOfMedia:
            if (!pendingStart_) {
                channel_->invokeMethod(
                    QStringLiteral("playDone"), {}, [](const EncodableValue&) {}, [](std::exception_ptr) {});
            }
            break;
        default:
            break;
    }
}

void VoicePlayer::answerStart(bool started) {
    if (!pendingStart_) return;
    startTimeout_.stop();
    auto result = std::move(pendingStart_);
    if (!started) player_->stop();
    result->success(EncodableValue(started));
}

}  // namespace orvel::host
