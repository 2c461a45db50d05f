#include "calls/secretary/LiveSecretaryService.h"

#include "calls/CallsLog.h"

namespace orvel::calls {

std::shared_ptr<LiveSecretaryService> LiveSecretaryService::create(Deps deps) {
    return std::shared_ptr<LiveSecretaryService>(new LiveSecretaryService(std::move(deps)));
}

QCoro::Task<> LiveSecretaryService::runReceptionist(SecretaryRequest request) {
    std::shared_ptr<LiveSecretaryService> self = shared_from_this();
    const std::shared_ptr<SecretaryTranscript> transcript = deps_.transcript;
    transcript->resetTranscript();
    const QString callerName = deps_.myName ? deps_.myName() : QString();
    auto run = std::make_shared<Run>(Run{SecretaryDialog(request.settings, callerName)});
    // No speech recognition exists on this device: the caller types.
    transcript->setTypedMode(true);
    if (current_) current_->stopped = true;
    current_ = run;
    std::exception_ptr failure;
    try {
        co_await loop(run);
    } catch (...) {
        failure = std::current_exception();
    }
    if (current_ == run) current_.reset();
    const SecretaryCard card =
        buildSecretaryCard(run->dialog, request.call.callId, request.call.conversationId, deps_.myUserId, deps_.now());
    co_await deps_.sendCard(card);
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> LiveSecretaryService::loop(std::shared_ptr<Run> run) {
    const std::shared_ptr<SecretaryTranscript> transcript = deps_.transcript;
    transcript->addTranscriptLine(true, run->dialog.greeting());
    while (!run->stopped && run->dialog.step() != SecretaryDialog::Step::done) {
        const QString text = co_await listenForReply();
        if (run->stopped) break;
        const SecretaryReply reply = text.trimmed().isEmpty() ? run->dialog.onSilence() : run->dialog.onUtterance(text);
        if (!reply.text.isEmpty() && !run->stopped) transcript->addTranscriptLine(true, reply.text);
    }
}

QCoro::Task<QString> LiveSecretaryService::listenForReply() {
    const std::shared_ptr<SecretaryTranscript> transcript = deps_.transcript;
    const QString text = co_await transcript->waitForTypedReply(kTypedReplyMs);
    transcript->addTranscriptLine(false, text);
    co_return text;
}

void LiveSecretaryService::stopReceptionist() {
    if (!current_) return;
    current_->stopped = true;
    deps_.transcript->cancelTypedReply();
}

}  // namespace orvel::calls
