/*
 * Turns the platform's launch messages into VoiceEntryRequest values. Both ways in, the "launch"
 * call while the application runs and the "initialLaunch" question at its start, go through
 * parseVoiceEntryRequest(), so they obey the same rules for source and text.
 */
#include "assistant/voice/VoiceEntryService.h"

#include <stdexcept>

#include "assistant/voice/ChannelReads.h"
#include "core/text/TextCut.h"
#include "orvel/engine/MethodChannel.h"

namespace orvel::assistant {

using engine::EncodableValue;

namespace {

// A missing, non-string or unfamiliar source becomes unknown and does not fail the request.
VoiceEntrySource sourceOf(const EncodableValue* value) {
    const std::optional<QString> name = value ? value->asString() : std::nullopt;
    if (!name) return VoiceEntrySource::unknown;
    if (*name == QLatin1String("app_intent")) return VoiceEntrySource::appIntent;
    if (*name == QLatin1String("qs_tile")) return VoiceEntrySource::quickTile;
    if (*name == QLatin1String("shortcut")) return VoiceEntrySource::shortcut;
    if (*name == QLatin1String("assist")) return VoiceEntrySource::assist;
    if (*name == QLatin1String("widget")) return VoiceEntrySource::widget;
    return VoiceEntrySource::unknown;
}

const EncodableValue* lookUp(const engine::EncodableMap& map, const char* key) {
    // Keys that are not strings give no string and so never match.
    for (const auto& [k, v] : map)
        if (k.asString() == QLatin1String(key)) return &v;
    return nullptr;
}

}  // namespace

VoiceEntryRequest parseVoiceEntryRequest(const engine::EncodableMap& map) {
    VoiceEntryRequest request;
    request.source = sourceOf(lookUp(map, "source"));
    const EncodableValue* text = lookUp(map, "text");
    if (text && !text->isNull()) {
        const std::optional<QString> value = text->asString();
        if (!value) throw std::invalid_argument("a voice entry request's text must be a string");
        const QString trimmed = value->trimmed();
        // Trimming comes before the length limit, so outer spaces don't use it up: 1010 characters
        // with 20 of them outer spaces become 990 and fit within 1000. A blank text leaves the
        // field unset, which keeps the rule that a present text is never empty.
        if (!trimmed.isEmpty()) request.text = cutWhole(trimmed, VoiceEntryRequest::kMaxText);
    }
    return request;
}

VoiceEntryService::VoiceEntryService(engine::BinaryMessenger* messenger, QObject* parent) : QObject(parent) {
    if (!messenger) return;
    channel_ = std::make_shared<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel));
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            if (call.method == QLatin1String("launch")) {
                if (const engine::EncodableMap* map = call.arguments.asMap()) {
                    // A text of the wrong type fails the call: the channel answers with the error.
                    const VoiceEntryRequest request = parseVoiceEntryRequest(*map);
                    // Answered after parsing, so a bad text can still fail the call, and before
                    // the signal, so the platform's answer does not wait for the receivers.
                    result->success();
                    emit requested(request);
                    return;
                }
            }
            // Other methods, and a launch without a map, are answered with null and reported to
            // nobody.
            result->success();
        });
}

VoiceEntryService::~VoiceEntryService() { dispose(); }

void VoiceEntryService::dispose() {
    // The handler captures this, so it must be gone before the service is. Calling dispose()
    // again, as the destructor does, just clears it once more.
    if (channel_) channel_->setMethodCallHandler({});
}

QCoro::Task<std::optional<VoiceEntryRequest>> VoiceEntryService::voiceEntryInitialLaunch() {
    // The local copy keeps the channel alive during the wait, and no member is used afterwards.
    const std::shared_ptr<engine::MethodChannel> channel = channel_;
    const std::optional<EncodableValue> answer =
        co_await callIgnoringMissing(channel.get(), QStringLiteral("initialLaunch"));
    if (!answer || answer->isNull()) co_return std::nullopt;
    const engine::EncodableMap* map = answer->asMap();
    if (!map) throw std::invalid_argument("the initial launch request must be a map");
    co_return parseVoiceEntryRequest(*map);
}

}  // namespace orvel::assistant
