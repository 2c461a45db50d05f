/*
 * Carries the receptionist's side of a conversation by voice or, when voice is not available, by
 * typed text. buildSecretarySpeech makes that choice once, and the object keeps it for its
 * lifetime. speakReply and listenForReply then put both sides into the transcript, whichever way
 * the words came. A spoken turn ends through one completer shared by the recogniser's events, the
 * time window, stop() and the destructor, and the first of them to answer decides the text.
 */
#include "calls/secretary/SecretarySpeech.h"

#include "calls/CallsLog.h"
#include "core/async/Spawn.h"

namespace orvel::calls {

using assistant::SpeechCapabilities;
using assistant::SpeechEngine;
using assistant::SpeechListening;
using assistant::SpeechResult;

namespace {

// For tasks nobody waits for: a failure is logged here instead of reaching spawn. The text is kept
// as a bare pointer across the wait, so pass a literal.
QCoro::Task<> quietly(QCoro::Task<> task, const char* what) {
    try {
        co_await std::move(task);
    } catch (...) {
        qCInfo(lcCalls) << what;
    }
}

// Answers the check into `answer`, unless the time bound answered first.
QCoro::Task<> answerVoiceCheck(data::Completer<bool> answer, std::shared_ptr<SpeechEngine> engine,
                               std::shared_ptr<SecretaryTts> tts) {
    // Stays false when the check throws, so the answer is completed on every path and a failure
    // means typing.
    bool voice = false;
    try {
        voice = co_await isVoiceAvailable(std::move(engine), std::move(tts));
    } catch (...) {
        qCInfo(lcCalls) << "the voice check failed; the receptionist types";
    }
    answer.complete(voice);
}

}  // namespace

SecretarySpeech::SecretarySpeech(std::shared_ptr<SecretaryTranscript> transcript, std::shared_ptr<SecretaryTts> tts,
                                 std::shared_ptr<SpeechEngine> engine, bool voiceAvailable, TimerFactory* timers)
    : transcript_(std::move(transcript)),
      tts_(std::move(tts)),
      engine_(std::move(engine)),
      voiceAvailable_(voiceAvailable),
      timers_(timers ? timers : &systemTimers()) {}

SecretarySpeech::~SecretarySpeech() {
    if (pending_) pending_->complete(QString());
}

QCoro::Task<> SecretarySpeech::speakReply(QString text) {
    transcript_->addTranscriptLine(true, text);
    if (!voiceAvailable_ || !tts_) co_return;
    // The local copy keeps the speech object alive while it talks, even if this object is
    // destroyed meanwhile.
    const std::shared_ptr<SecretaryTts> tts = tts_;
    co_await tts->speakText(std::move(text));
}

QCoro::Task<QString> SecretarySpeech::listenForReply(qint64 windowMs) {
    const std::shared_ptr<SecretaryTranscript> transcript = transcript_;
    QString text;
    // Typing takes longer than speaking, so the typed wait is four times the window: 8000 ms to
    // speak becomes 32000 ms to type.
    if (voiceAvailable_ && engine_)
        text = co_await recognise(windowMs);
    else
        text = co_await transcript->waitForTypedReply(4 * windowMs);
    transcript->addTranscriptLine(false, text);
    co_return text;
}

QCoro::Task<QString> SecretarySpeech::recognise(qint64 windowMs) {
    data::Completer<QString> result;
    // Lets stop() and the destructor end the wait from outside.
    pending_ = result;
    // Shared by the handlers and the timer, which may outlive this call's locals. If "call me" was
    // heard but never marked final when the window closes, that is the reply; if nothing was
    // heard, the reply is empty.
    auto partial = std::make_shared<QString>();
    SpeechListening::Handlers handlers;
    handlers.onResult = [result, partial](const SpeechResult& heard) mutable {
        *partial = heard.text;
        if (heard.isFinal) result.complete(heard.text);
    };
    // A recognition error or the end of the events leaves what was heard so far.
    handlers.onFailure = [result, partial](std::exception_ptr) mutable { result.complete(*partial); };
    handlers.onDone = [result, partial]() mutable { result.complete(*partial); };
    listening_ = engine_->listen(true, std::move(handlers));
    // Bounds the turn even if the engine sends no final result, failure or end.
    std::unique_ptr<TimerHandle> window =
        timers_->singleShot(windowMs, [result, partial]() mutable { result.complete(*partial); });
    const QString text = co_await result.future();
    // If stop() ended the wait, it has already cleared pending_ and cancelled the listening, so
    // this cleanup is skipped and cannot touch a newer session.
    window.reset();
    // Cancelling ends the events and stops the recognition.
    if (pending_ == result) {
        pending_.reset();
        if (listening_) listening_->cancel();
        listening_.reset();
    }
    co_return text;
}

void SecretarySpeech::stop() {
    if (tts_) spawn(quietly(tts_->stopSpeech(), "speech could not be stopped"), QStringLiteral("calls"));
    if (listening_) {
        listening_->cancel();
        // With no session held here, the engine itself is asked to stop recognising.
        listening_.reset();
    } else if (engine_ && voiceAvailable_) {
        spawn(quietly(engine_->stopSpeechRecognition(), "recognition could not be stopped"), QStringLiteral("calls"));
    }
    // pending_ is emptied before the completer is answered, so a resumed recognise() sees that its
    // turn is no longer the current one.
    if (pending_) std::exchange(pending_, std::nullopt)->complete(QString());
    transcript_->cancelTypedReply();
}

// Needs both pointers set, which buildSecretarySpeech checks. Voice requires permission,
// recognition on the device and working speech output; a missing permission is asked for here, so
// the user may see a prompt.
QCoro::Task<bool> isVoiceAvailable(std::shared_ptr<SpeechEngine> engine, std::shared_ptr<SecretaryTts> tts) {
    const SpeechCapabilities capabilities = co_await engine->querySpeechCapabilities();
    if (!capabilities.permission) {
        const bool granted = co_await engine->requestSpeechPermission();
        if (!granted) co_return false;
    }
    if (!capabilities.onDevice) co_return false;
    co_return co_await tts->isTtsAvailable();
}

QCoro::Task<std::shared_ptr<SecretarySpeech>> buildSecretarySpeech(std::shared_ptr<SecretaryTranscript> transcript,
                                                                   std::shared_ptr<SecretaryTts> tts,
                                                                   std::shared_ptr<SpeechEngine> engine,
                                                                   TimerFactory* timers) {
    if (!timers) timers = &systemTimers();
    bool voice = false;
    if (engine && tts) {
        data::Completer<bool> answer;
        // The check may hang, for example on an unanswered permission request, so it races the
        // timer below. If the timer wins, the conversation is typed and a later answer changes
        // nothing.
        spawn(answerVoiceCheck(answer, engine, tts), QStringLiteral("calls"));
        std::unique_ptr<TimerHandle> bound =
            timers->singleShot(SecretarySpeech::kVoiceCheckMs, [answer]() mutable { answer.complete(false); });
        voice = co_await answer.future();
    }
    // Has to come before transcript is moved into the new object.
    transcript->setTypedMode(!voice);
    co_return std::make_shared<SecretarySpeech>(std::move(transcript), std::move(tts), std::move(engine), voice,
                                                timers);
}

}  // namespace orvel::calls
