/*
 * Plays voice bytes by writing them to a file in the share folder and handing its path to the host
 * over a method channel. Starting a file and asking for the position wait for the host's reply;
 * pause, seek and speed changes go through send(), which reports no outcome to its caller. In the
 * other direction the host's playDone call becomes the finished signal, with the id that the
 * latest play() stored once its file was in place.
 */
#include "media/voice/PlatformMediaPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "chats/conversation/FileHandoff.h"
#include "core/async/Spawn.h"
#include "core/host/AppMessenger.h"
#include "core/host/HostCall.h"
#include "media/MediaLog.h"

namespace orvel::media {

using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// The sizes are compared first, so the old file is read only when its length matches. For empty
// bytes and no file the sizes agree at 0, but open() then fails and the file is still created.
bool writeIfChanged(const QString& path, const QByteArray& bytes) {
    QFile existing(path);
    if (existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    // QSaveFile writes beside the target and replaces it on commit(), so a failed write leaves the
    // earlier file whole. commit() also returns false after a failed write().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}

// A missing key and a value that asInt() cannot give both count as 0.
qint64 intOf(const EncodableValue& map, const char* key) {
    const EncodableValue* value = map.find(key);
    return value ? value->asInt().value_or(0) : 0;
}

}  // namespace

PlatformMediaPlayer::PlatformMediaPlayer(engine::BinaryMessenger* messenger, QString shareFolder, QObject* parent)
    : MediaPlayerBackend(parent), shareFolder_(std::move(shareFolder)) {
    if (!messenger) return;
    channel_ = std::make_shared<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel));
    // The handler holds a plain this, so it must not outlive the player. It answers success to
    // every method, known or not, and before the first play() the finished id would be empty.
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            if (call.method == QLatin1String("playDone")) emit finished(currentId_.value_or(QString()));
            result->success();
        });
}

PlatformMediaPlayer::~PlatformMediaPlayer() {
    // A call still waiting for its reply shares the channel and can keep it alive longer than this
    // object, so the handler is taken off here.
    if (channel_) channel_->setMethodCallHandler({});
}

QCoro::Task<bool> PlatformMediaPlayer::play(QString attachmentId, QByteArray bytes, qint64 fromMs, double speed) {
    if (shareFolder_.isEmpty() || !chats::preparePrivateFolder(shareFolder_)) co_return false;
    const QString path = QDir(shareFolder_).filePath(QStringLiteral("play-") + attachmentId + QStringLiteral(".m4a"));
    if (!writeIfChanged(path, bytes)) {
        qCWarning(lcMedia) << "voice file could not be written";
        co_return false;
    }
    // Stored before the host is asked: when the host refuses the start, currentId() still names
    // this attachment.
    currentId_ = attachmentId;
    currentPath_ = path;
    speed_ = speed;
    if (!channel_) co_return false;
    // The local copy keeps the channel alive during the wait, and after it no member is touched,
    // so the player may be destroyed meanwhile.
    std::shared_ptr<engine::MethodChannel> channel = channel_;
    EncodableMap arguments{{EncodableValue("path"), EncodableValue(path)},
                           {EncodableValue("from"), EncodableValue(static_cast<int64_t>(fromMs))},
                           {EncodableValue("speed"), EncodableValue(speed)}};
    const HostReply reply = co_await callHost(*channel, QStringLiteral("play"), EncodableValue(std::move(arguments)));
    const std::optional<EncodableValue> value = reply.valueOrNone();
    co_return value && value->asBool() == std::optional<bool>(true);
}

void PlatformMediaPlayer::send(const char* method, EncodableValue arguments) {
    if (!channel_) return;
    // The coroutine gets the channel as a parameter and never uses this, so a pause sent just
    // before destruction can still finish.
    spawn(
        [](std::shared_ptr<engine::MethodChannel> channel, QString name, EncodableValue args) -> QCoro::Task<> {
            const HostReply reply = co_await callHost(*channel, name, std::move(args));
            reply.valueOrNone();
        }(channel_, QString::fromLatin1(method), std::move(arguments)),
        QStringLiteral("media channel"));
}

void PlatformMediaPlayer::pause() { send("pause"); }

void PlatformMediaPlayer::seek(qint64 positionMs) {
    send("seek", EncodableMap{{EncodableValue("ms"), EncodableValue(static_cast<int64_t>(positionMs))}});
}

void PlatformMediaPlayer::setSpeed(double speed) {
    speed_ = speed;
    send("setSpeed", EncodableMap{{EncodableValue("speed"), EncodableValue(speed)}});
}

QCoro::Task<MediaPosition> PlatformMediaPlayer::position() {
    if (!channel_) co_return MediaPosition{};
    std::shared_ptr<engine::MethodChannel> channel = channel_;
    const HostReply reply = co_await callHost(*channel, QStringLiteral("position"));
    const std::optional<EncodableValue> value = reply.valueOrNone();
    MediaPosition position;
    // No reply, or one that is not a map, gives the default position.
    if (!value || !value->asMap()) co_return position;
    position.positionMs = intOf(*value, "ms");
    position.totalMs = intOf(*value, "total");
    const EncodableValue* playing = value->find("playing");
    position.playing = playing && playing->asBool() == std::optional<bool>(true);
    co_return position;
}

const Provider<std::shared_ptr<MediaPlayerBackend>> mediaPlayerBackendProvider(
    QStringLiteral("mediaPlayerBackendProvider"), [](Ref&) -> std::shared_ptr<MediaPlayerBackend> {
        return std::make_shared<PlatformMediaPlayer>(appMessenger(), chats::shareFolderPath());
    });

}  // namespace orvel::media
