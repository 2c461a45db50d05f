/*
 * Sends the speech requests over one method channel and sorts the host's replies into success,
 * absence and failure. Speaking and stopping treat a missing host side as done and rethrow other
 * errors, while the availability question turns both absence and a platform error into false.
 */
#include "calls/secretary/SecretaryTts.h"

#include "core/host/HostCall.h"

namespace orvel::calls {

namespace {

constexpr const char* kTtsChannel = "orvel/secretary_tts";

const QString kLocale = QStringLiteral("ru-RU");

engine::EncodableValue localeArguments() {
    engine::EncodableMap map;
    map.emplace_back(engine::EncodableValue(QStringLiteral("locale")), engine::EncodableValue(kLocale));
    return engine::EncodableValue(std::move(map));
}

engine::EncodableValue speakArguments(const QString& text, const QString& voice) {
    engine::EncodableMap map;
    map.emplace_back(engine::EncodableValue(QStringLiteral("text")), engine::EncodableValue(text));
    map.emplace_back(engine::EncodableValue(QStringLiteral("locale")), engine::EncodableValue(kLocale));
    map.emplace_back(engine::EncodableValue(QStringLiteral("voice")), engine::EncodableValue(voice));
    return engine::EncodableValue(std::move(map));
}

// A missing native side is no failure; a platform error or anything else is passed on.
void passOnFailure(const HostReply& reply) {
    // Checked before the error, so a Missing reply returns quietly whatever else it carries.
    if (reply.kind == HostReply::Kind::Missing) return;
    if (reply.error) std::rethrow_exception(reply.error);
}

}  // namespace

QString secretaryVoiceOf(const std::optional<QString>& storedSetting) {
    // An unset optional never equals a string, so no stored setting gives "male", and so does
    // "Female", because the comparison is case-sensitive.
    return storedSetting == QStringLiteral("female") ? QStringLiteral("female") : QStringLiteral("male");
}

SecretaryTts::SecretaryTts(engine::BinaryMessenger* messenger, QString voice) : voice_(std::move(voice)) {
    // Without a messenger channel_ stays empty, which each request tests before it does anything
    // else.
    if (messenger) channel_ = std::make_shared<engine::MethodChannel>(messenger, QString::fromLatin1(kTtsChannel));
}

QCoro::Task<> SecretaryTts::speakText(QString text) {
    if (!channel_) co_return;
    // The local copy keeps the channel alive while the call is suspended. Members are read only
    // before the co_await, so the rest of the coroutine does not depend on this object.
    const std::shared_ptr<engine::MethodChannel> channel = channel_;
    const engine::EncodableValue arguments = speakArguments(text, voice_);
    const HostReply reply = co_await callHost(*channel, QStringLiteral("speak"), arguments);
    passOnFailure(reply);
}

QCoro::Task<> SecretaryTts::stopSpeech() {
    if (!channel_) co_return;
    const std::shared_ptr<engine::MethodChannel> channel = channel_;
    const HostReply reply = co_await callHost(*channel, QStringLiteral("stop"));
    passOnFailure(reply);
}

QCoro::Task<bool> SecretaryTts::isTtsAvailable() {
    if (!channel_) co_return false;
    const std::shared_ptr<engine::MethodChannel> channel = channel_;
    const engine::EncodableValue arguments = localeArguments();
    const HostReply reply = co_await callHost(*channel, QStringLiteral("available"), arguments);
    // Unlike speakText() and stopSpeech(), a platform error is an answer here; only the remaining
    // kinds of error reach the caller.
    if (reply.kind == HostReply::Kind::Missing || reply.kind == HostReply::Kind::PlatformError) co_return false;
    passOnFailure(reply);
    // A reply that holds no boolean counts as unavailable.
    co_return reply.value.asBool().value_or(false);
}

}  // namespace orvel::calls
