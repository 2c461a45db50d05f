#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "assistant/voice/VoiceState.h"
#include "orvel/engine/EncodableValue.h"

namespace orvel::engine {
class BinaryMessenger;
class MethodChannel;
}  // namespace orvel::engine

namespace orvel::assistant {

// A request of the platform to open the assistant, with the text already spoken where there is one.
struct VoiceEntryRequest {
    static constexpr qsizetype kMaxText = 1000;
    VoiceEntrySource source = VoiceEntrySource::unknown;
    std::optional<QString> text;  // trimmed, never empty, at most 1000 characters
    friend bool operator==(const VoiceEntryRequest&, const VoiceEntryRequest&) = default;
};

// Reads {"text", "source"}; a "text" that is neither a string nor null fails with std::invalid_argument.
VoiceEntryRequest parseVoiceEntryRequest(const engine::EncodableMap& map);

// The launch requests of the platform over "orvel/voice_entry": each "launch" call with a map is
// reported as `requested`; the handler answers null.
class VoiceEntryService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kChannel = "orvel/voice_entry";

    // A null messenger gives a service that never reports a request.
    explicit VoiceEntryService(engine::BinaryMessenger* messenger, QObject* parent = nullptr);
    ~VoiceEntryService() override;

    // The request that started the application, or none (none also without a native side).
    QCoro::Task<std::optional<VoiceEntryRequest>> voiceEntryInitialLaunch();
    // Removes the handler; no request is reported afterwards.
    void dispose();

signals:
    void requested(const orvel::assistant::VoiceEntryRequest& request);

private:
    std::shared_ptr<engine::MethodChannel> channel_;
};

}  // namespace orvel::assistant
