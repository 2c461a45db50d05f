/*
 * Keeps the conversation's lines and at most one pending typed reply, announcing changes through
 * changed(). A wait stores a shared completer in pending_, which a submitted text, a cancel or the
 * time limit completes.
 */
#include "calls/secretary/SecretaryTranscript.h"

#include <QPointer>

namespace orvel::calls {

SecretaryTranscript::SecretaryTranscript(TimerFactory* timers) : timers_(timers) {}

void SecretaryTranscript::setTypedMode(bool on) {
    if (typedMode_ == on) return;
    typedMode_ = on;
    emit changed();
}

void SecretaryTranscript::addTranscriptLine(bool fromReceptionist, const QString& text) {
    if (text.isEmpty()) return;
    lines_.push_back({fromReceptionist, text});
    emit changed();
}

void SecretaryTranscript::resetTranscript() {
    lines_.clear();
    typedMode_ = false;
    cancelTypedReply();
    emit changed();
}

QCoro::Task<QString> SecretaryTranscript::waitForTypedReply(qint64 limitMs) {
    // Ends an earlier wait with empty text, so its coroutine is not left hanging when pending_ is
    // overwritten.
    cancelTypedReply();
    data::Completer<QString> reply;
    pending_ = reply;
    emit changed();
    std::unique_ptr<TimerHandle> limit = timers_->singleShot(limitMs, [reply]() mutable { reply.complete(QString()); });
    QPointer<SecretaryTranscript> self(this);
    const QString text = co_await reply.future();
    limit.reset();
    // During the suspension the transcript may have been destroyed or a newer wait may have taken
    // pending_, so only the wait that still owns it clears it.
    if (self && self->pending_ == reply) {
        self->pending_.reset();
        emit self->changed();
    }
    co_return text;
}

void SecretaryTranscript::submitTypedReply(const QString& text) {
    if (!pending_ || pending_->isCompleted()) return;
    pending_->complete(text);
    emit changed();
}

}  // namespace orvel::calls
