#pragma once

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "assistant/voice/VoiceState.h"
#include "assistant/voice/WakePolicy.h"
#include "assistant/voice/WakeTriggerGuard.h"

namespace orvel {
class Clock;
class TimerFactory;
}  // namespace orvel

namespace orvel::assistant {

class SpeechEngine;
class WakeDetection;
class WakeWordService;

// The listening cue: a haptic tap, then the system's click sound where there is one.
class CuePlayer {
public:
    virtual ~CuePlayer() = default;
    virtual QCoro::Task<> playCue() = 0;
    // The second tap once a request was heard.
    virtual void tap() = 0;
};
std::shared_ptr<CuePlayer> hapticCuePlayer();

// The app-wide road of a spoken request: pauses the wake-word spotter, plays the cue, listens once
// (at most 8 s), removes the name from what it heard and hands the text to the request callback.
// One request at a time: a request that arrives while another runs is dropped.
class VoiceController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kListenTimeoutMs = 8000;
    using RequestCallback = std::function<QCoro::Task<>(QString text, VoiceEntrySource source)>;

    VoiceController(std::shared_ptr<SpeechEngine> speech, std::shared_ptr<WakeWordService> wake,
                    std::shared_ptr<CuePlayer> cue, RequestCallback request, const Clock& clock, TimerFactory& timers,
                    QObject* parent = nullptr);
    ~VoiceController() override;

    // A prefilled text that is not blank is handled without listening. A failing request callback
    // returns the state to idle and propagates.
    QCoro::Task<> startVoiceRequest(VoiceEntrySource source, std::optional<QString> prefilled = std::nullopt);
    // Ends the listen in progress quietly in idle; during the cue or while a text is being handled the
    // state goes back to idle at once.
    void cancelListening();

    const VoiceState& state() const { return state_; }
    void setState(const VoiceState& state);
    bool busy() const { return busy_; }
    bool onDeviceOnly() const { return onDeviceOnly_; }
    void setOnDeviceOnly(bool onDeviceOnly) { onDeviceOnly_ = onDeviceOnly; }
    WakeTriggerGuard& guard() { return guard_; }
    const std::shared_ptr<SpeechEngine>& speech() const { return speech_; }
    const std::shared_ptr<WakeWordService>& wake() const { return wake_; }

    // Replaces the wake subscription for the mode (none for off or an unavailable spotter).
    QCoro::Task<> startWakeListening(WakeMode mode);
    void cancelVoiceSubscription();
    bool hasWakeSubscription() const { return static_cast<bool>(detection_); }

    // Cancels the wake subscription and stops the spotter; a request in progress ends where it is
    // and nothing is started afterwards.
    void dispose();

signals:
    void stateChanged();

private:
    struct ListenRun;
    QCoro::Task<std::optional<QString>> listenOnce(VoiceEntrySource source);
    QCoro::Task<> handleText(QString text, VoiceEntrySource source);
    void endRequest();
    void trigger(const WakeEvent& event);

    std::shared_ptr<SpeechEngine> speech_;
    std::shared_ptr<WakeWordService> wake_;
    std::shared_ptr<CuePlayer> cue_;
    RequestCallback request_;
    TimerFactory& timers_;
    WakeTriggerGuard guard_;
    VoiceState state_;
    bool busy_ = false;
    bool onDeviceOnly_ = true;
    std::unique_ptr<WakeDetection> detection_;
    std::weak_ptr<ListenRun> listen_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvel::assistant
