/*
 * Runs one receptionist conversation at a time: it builds the speech, alternates speaking and
 * listening until the dialog is done or the run is stopped, and then sends the card. Each run has
 * its own shared Run object, through which a stop reaches a coroutine that is suspended.
 */
#include "calls/secretary/LiveSecretaryService.h"

#include "calls/CallsLog.h"

namespace orvel::calls {

// The constructor is private, so make_shared cannot reach it; shared ownership is required because
// runReceptionist() calls shared_from_this().
std::shared_ptr<LiveSecretaryService> LiveSecretaryService::create(Deps deps) {
    return std::shared_ptr<LiveSecretaryService>(new LiveSecretaryService(std::move(deps)));
}

QCoro::Task<> LiveSecretaryService::runReceptionist(SecretaryRequest request) {
    // Keeps the service alive across the suspensions below.
    std::shared_ptr<LiveSecretaryService> self = shared_from_this();
    const std::shared_ptr<SecretaryTranscript> transcript = deps_.transcript;
    transcript->resetTranscript();
    const QString callerName = deps_.myName ? deps_.myName() : QString();
    auto run = std::make_shared<Run>(Run{SecretaryDialog(request.settings, callerName), nullptr});
    if (current_) stop(*current_);
    // Current while its speech is built, so a hang-up in the voice check stops it too.
    current_ = run;
    // The exception is stored because co_await is not allowed inside a catch block, and the card
    // has to go out before the failure is passed on.
    std::exception_ptr failure;
    try {
        if (deps_.buildSpeech) {
            QCoro::Task<std::shared_ptr<SecretarySpeech>> build = deps_.buildSpeech();
            run->speech = co_await std::move(build);
        }
        if (!run->speech) run->speech = co_await buildSecretarySpeech(transcript, nullptr, nullptr, nullptr);
        co_await loop(run);
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer run may have taken the place of this one, and it must stay current.
    if (current_ == run) current_.reset();
    const SecretaryCard card =
        buildSecretaryCard(run->dialog, request.call.callId, request.call.conversationId, deps_.myUserId, deps_.now());
    co_await deps_.sendCard(card);
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> LiveSecretaryService::loop(std::shared_ptr<Run> run) {
    const std::shared_ptr<SecretarySpeech> speech = run->speech;
    // A stop during the speech build had no speech to silence, so the flag is tested before the
    // greeting.
    if (run->stopped) co_return;
    co_await speech->speakReply(run->dialog.greeting());
    while (!run->stopped && run->dialog.step() != SecretaryDialog::Step::done) {
        const QString text = co_await speech->listenForReply(kListenWindowMs);
        // Whatever a stopped listen returns is not fed to the dialog, or it would count as an
        // answer or a silence.
        if (run->stopped) break;
        const SecretaryReply reply = text.trimmed().isEmpty() ? run->dialog.onSilence() : run->dialog.onUtterance(text);
        if (!reply.text.isEmpty() && !run->stopped) co_await speech->speakReply(reply.text);
    }
}

void LiveSecretaryService::stop(Run& run) {
    run.stopped = true;
    if (run.speech) run.speech->stop();
}

void LiveSecretaryService::stopReceptionist() {
    if (current_) stop(*current_);
}

}  // namespace orvel::calls
