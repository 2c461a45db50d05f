/*
 * Carries one voice request at a time from its trigger to the request callback, publishing a
 * VoiceState at each step. startVoiceRequest() pauses the wake word, plays the cue, gets text from
 * listenOnce() and passes it to handleText(); a ready text skips straight to the last step. busy_
 * turns away overlapping requests, and endRequest() clears it and resumes the wake word. Since the
 * controller may be destroyed during any wait, coroutines hold a copy of alive_ and check it
 * before touching members again.
 */
#include "assistant/voice/VoiceController.h"

#include "assistant/voice/SpeechEngine.h"
#include "assistant/voice/WakeWordService.h"
#include "assistant/voice/WakeWords.h"
#include "core/async/Clock.h"
#include "core/async/Spawn.h"
#include "data/realtime/Completer.h"
#include "design/gestures/Haptics.h"

namespace orvel::assistant {

namespace {

class HapticCuePlayer final : public CuePlayer {
public:
    // The desktop has no click sound of its own; the tap is the platform's haptics.
    QCoro::Task<> playCue() override {
        design::haptics().lightImpact();
        co_return;
    }
    void tap() override { design::haptics().lightImpact(); }
};

const QString kEmpty = QStringLiteral("empty");
// Has the same spelling as the platform's code, so silence and a reported no-match look alike to
// listenOnce() and to the screen.
const QString kNoMatch = QStringLiteral("no_match");
const QString kNotAvailable = QStringLiteral("not_available");

}  // namespace

std::shared_ptr<CuePlayer> hapticCuePlayer() { return std::make_shared<HapticCuePlayer>(); }

// One listen: settled once, by the first of a final result, a failure, the end of the results, the
// time-out or a cancel.
struct VoiceController::ListenRun {
    // Left at its defaults it means a normal end: a final result, the end of the events or the
    // time-out. The text is then in heard.
    struct Outcome {
        bool cancelled = false;
        std::exception_ptr failure;
    };
    // The latest result replaces the one before it, so a time-out can still use a partial phrase.
    QString heard;
    data::Completer<Outcome> settled;
    std::unique_ptr<TimerHandle> timer;
    std::unique_ptr<SpeechListening> listening;

    bool open() const { return !settled.isCompleted(); }
    void settle(Outcome outcome) {
        // Cancelling the recognition or a late timer may lead back here; the first outcome stands.
        if (!open()) return;
        settled.complete(std::move(outcome));
        // Later results are ignored from here on; the recognition ends at once, not when the
        // waiting request resumes.
        if (timer) timer->cancel();
        if (listening) listening->cancel();
    }
};

VoiceController::VoiceController(std::shared_ptr<SpeechEngine> speech, std::shared_ptr<WakeWordService> wake,
                                 std::shared_ptr<CuePlayer> cue, RequestCallback request, const Clock& clock,
                                 TimerFactory& timers, QObject* parent)
    : QObject(parent),
      speech_(std::move(speech)),
      wake_(std::move(wake)),
      cue_(cue ? std::move(cue) : hapticCuePlayer()),
      request_(std::move(request)),
      timers_(timers),
      guard_(clock) {}

VoiceController::~VoiceController() {
    *alive_ = false;
    if (auto run = listen_.lock()) run->settle({true, nullptr});
}

void VoiceController::setState(const VoiceState& state) {
    // Repeated partial results with the same text cause no signal.
    if (state == state_) return;
    state_ = state;
    emit stateChanged();
}

void VoiceController::endRequest() {
    busy_ = false;
    if (wake_) spawn(wake_->resumeWakeWord(), QStringLiteral("wake.resume"));
}

QCoro::Task<> VoiceController::startVoiceRequest(VoiceEntrySource source, std::optional<QString> prefilled) {
    // A request that arrives during another is dropped, not queued.
    if (busy_ || !*alive_) co_return;
    busy_ = true;
    const std::shared_ptr<bool> alive = alive_;
    const std::shared_ptr<WakeWordService> wake = wake_;
    const std::shared_ptr<CuePlayer> cue = cue_;
    try {
        // A blank text falls through to listening, as if none had been given.
        if (prefilled && !prefilled->trimmed().isEmpty()) {
            co_await handleText(stripWakePrefix(*prefilled), source);
            if (*alive) endRequest();
            co_return;
        }
        if (wake) co_await wake->pauseWakeWord();
        // Returns without endRequest(), which would touch members of a destroyed controller.
        if (!*alive) co_return;
        setState(VoiceState::of(VoicePhase::cue));
        co_await cue->playCue();
        if (!*alive) co_return;
        // cancelListening() has no run to settle at this stage, so it sets idle, and the changed
        // phase is how the request finds out.
        if (state_.phase != VoicePhase::cue) {
            // Cancelled during the cue.
            endRequest();
            co_return;
        }
        setState(VoiceState::of(VoicePhase::listening));
        const std::optional<QString> heard = co_await listenOnce(source);
        if (!*alive) co_return;
        // listenOnce() has already set the idle or failed state.
        if (!heard) {
            endRequest();
            co_return;
        }
        const QString text = stripWakePrefix(*heard);
        if (text.isEmpty()) {
            // The wake phrase with nothing after it counts as a false trigger.
            if (source == VoiceEntrySource::wakeWord) guard_.noteFalseTrigger();
            setState(VoiceState::failed(kEmpty));
            endRequest();
            co_return;
        }
        if (source == VoiceEntrySource::wakeWord) guard_.noteGoodTrigger();
        cue->tap();
        co_await handleText(text, source);
        if (*alive) endRequest();
    } catch (...) {
        // Without this a failed request would leave busy_ set and block the later ones.
        if (*alive) endRequest();
        throw;
    }
}

QCoro::Task<> VoiceController::handleText(QString text, VoiceEntrySource source) {
    const std::shared_ptr<bool> alive = alive_;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        setState(VoiceState::failed(kEmpty));
        co_return;
    }
    // Kept for comparison: if state_ still equals it after the callback, nobody has cancelled
    // meanwhile.
    const VoiceState thinking = VoiceState::of(VoicePhase::thinking, trimmed);
    setState(thinking);
    // Copied so that the callable outlives the controller if that goes during the wait.
    const RequestCallback request = request_;
    try {
        if (request) co_await request(trimmed, source);
    } catch (...) {
        // No request stays "thinking" once its callback failed.
        if (*alive && state_ == thinking) setState(VoiceState::idle());
        throw;
    }
    if (!*alive) co_return;
    // A cancel while the text was handled keeps the state it set.
    if (state_ == thinking) setState(VoiceState::of(VoicePhase::done, trimmed));
}

QCoro::Task<std::optional<QString>> VoiceController::listenOnce(VoiceEntrySource source) {
    const std::shared_ptr<bool> alive = alive_;
    const std::shared_ptr<SpeechEngine> speech = speech_;
    auto run = std::make_shared<ListenRun>();
    // listen_ does not own the run; this coroutine does, so the run disappears with it.
    listen_ = run;
    // The run owns the listening that stores these handlers, so a strong pointer in them would
    // form a cycle.
    std::weak_ptr<ListenRun> weak = run;
    run->timer = timers_.singleShot(kListenTimeoutMs, [weak]() {
        // Settles as a normal end: with "позвони" heard so far the request goes on, with nothing
        // heard it becomes no_match.
        if (auto r = weak.lock()) r->settle({});
    });
    SpeechListening::Handlers handlers;
    handlers.onResult = [this, alive, weak](const SpeechResult& result) {
        auto r = weak.lock();
        if (!*alive || !r || !r->open()) return;
        r->heard = result.text;
        setState(VoiceState::of(VoicePhase::listening, result.text));
        if (result.isFinal) r->settle({});
    };
    handlers.onFailure = [weak](std::exception_ptr error) {
        if (auto r = weak.lock()) r->settle({false, error});
    };
    handlers.onDone = [weak]() {
        if (auto r = weak.lock()) r->settle({});
    };
    run->listening = speech->listen(onDeviceOnly_, std::move(handlers));

    QCoro::Task<ListenRun::Outcome> settling = run->settled.future();
    const ListenRun::Outcome outcome = co_await std::move(settling);
    run->timer.reset();
    // settle() cannot cancel a listening that has not been assigned yet, so it is cancelled here
    // as well.
    run->listening->cancel();
    if (!*alive) co_return std::nullopt;
    listen_.reset();
    // Awaited, so that the wake word is resumed after the platform has answered the stop.
    co_await speech->stopSpeechRecognition();
    if (!*alive) co_return std::nullopt;

    if (outcome.cancelled) {
        setState(VoiceState::idle());
        co_return std::nullopt;
    }
    if (!outcome.failure) {
        if (!run->heard.trimmed().isEmpty()) co_return run->heard;
        if (source == VoiceEntrySource::wakeWord) guard_.noteFalseTrigger();
        setState(VoiceState::failed(kNoMatch));
        co_return std::nullopt;
    }
    // Stays for failures that are not a SpeechError, such as a missing native side.
    QString code = kNotAvailable;
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const SpeechError& e) {
        code = e.code;
    } catch (...) {}
    // Other codes, for example "network", say nothing about whether the wake word was really
    // spoken.
    if (source == VoiceEntrySource::wakeWord && code == kNoMatch) guard_.noteFalseTrigger();
    setState(VoiceState::failed(code));
    co_return std::nullopt;
}

void VoiceController::cancelListening() {
    // Settling is enough here: listenOnce() resumes and sets idle itself.
    if (auto run = listen_.lock(); run && run->open()) {
        run->settle({true, nullptr});
        return;
    }
    // The request callback is not interrupted; handleText() sees the changed state and leaves out
    // "done".
    if (state_.phase == VoicePhase::cue || state_.phase == VoicePhase::thinking) setState(VoiceState::idle());
}

QCoro::Task<> VoiceController::startWakeListening(WakeMode mode) {
    // Comes before the mode check, so calling with off ends the current detection.
    cancelVoiceSubscription();
    const std::shared_ptr<WakeWordService> wake = wake_;
    if (!wake || mode == WakeMode::off || !*alive_) co_return;
    const std::shared_ptr<bool> alive = alive_;
    const bool available = co_await wake->isWakeWordAvailable();
    if (!*alive || !available) co_return;
    guard_.sensitivity = WakeSensitivity::normal;
    // A later change of mode may have started its own subscription meanwhile.
    cancelVoiceSubscription();
    detection_ = wake->detect(mode, [this, alive](const WakeEvent& event) {
        if (*alive) trigger(event);
    });
}

void VoiceController::cancelVoiceSubscription() {
    // Emptied by the move before cancel() runs, so a repeated call finds nothing to cancel.
    if (auto detection = std::move(detection_)) detection->cancel();
}

void VoiceController::trigger(const WakeEvent& event) {
    // busy_ is tested first, so the guard does not get to judge events that arrive during a
    // request.
    if (busy_ || !guard_.accept(event)) return;
    spawn(startVoiceRequest(VoiceEntrySource::wakeWord), QStringLiteral("voice.wake"));
}

void VoiceController::dispose() {
    cancelVoiceSubscription();
    if (wake_) spawn(wake_->stopWakeWord(), QStringLiteral("wake.stop"));
    // A request still running ends where it is: its channels may go right after this.
    *alive_ = false;
    if (auto run = listen_.lock()) run->settle({true, nullptr});
}

}  // namespace orvel::assistant
