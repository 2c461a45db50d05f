/*
 * Holds the state of a message field and carries its text to a sender. Edits pass through setText,
 * which enforces the length limit; send() empties the field and queues the text, and sendQueued
 * drains the queue one text at a time. A refused text returns to the field through putBack.
 * Without a sender the text leaves as the submitted signal instead.
 */
#include "chats/conversation/MessageComposerModel.h"

#include "chats/ChatsLog.h"
#include "chats/conversation/ConversationTexts.h"
#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"
#include "design/kit/forms/PasteOverride.h"

namespace orvel::chats {

MessageComposerModel::MessageComposerModel(QObject* parent) : QObject(parent) {}

// The flag is shared with a running sendQueued, which can still read it after the model is gone.
MessageComposerModel::~MessageComposerModel() { *alive_ = false; }

void MessageComposerModel::setText(const QString& text) {
    const QString kept = limitEdit(text_, text, kComposerMaxLength).text;
    if (kept == text_) {
        if (kept != text) emit textChanged();  // the field shows more than it may: make it follow
        return;
    }
    text_ = kept;
    emit textChanged();
    updateHasText();
}

void MessageComposerModel::updateHasText() {
    // Blank text counts as none, the same rule as in send(), and the signals go out only when the
    // answer flips.
    const bool has = !text_.trimmed().isEmpty();
    if (has == hasText_) return;
    hasText_ = has;
    emit hasTextChanged();
    emit controlsChanged();
}

void MessageComposerModel::setEmbedded(bool embedded) {
    if (embedded == embedded_) return;
    embedded_ = embedded;
    emit embeddedChanged();
    emit controlsChanged();
}

QString MessageComposerModel::hint() const { return hint_.isEmpty() ? uiText(conversation_texts::messageHint) : hint_; }

void MessageComposerModel::setHint(const QString& hint) {
    if (hint == hint_) return;
    hint_ = hint;
    emit hintChanged();
}

QString MessageComposerModel::sendControlLabel() const {
    return uiText(showsSendWord() ? conversation_texts::send : conversation_texts::speak);
}

void MessageComposerModel::setCanAttach(bool can) {
    if (can == canAttach_) return;
    canAttach_ = can;
    emit controlsChanged();
}

QVariantMap MessageComposerModel::texts() const {
    return {{QStringLiteral("send"), uiText(conversation_texts::send)},
            {QStringLiteral("speak"), uiText(conversation_texts::speak)},
            {QStringLiteral("attach"), uiText(conversation_texts::attachmentWord)},
            {QStringLiteral("emoji"), uiText(conversation_texts::emojiWord)},
            {QStringLiteral("cut"), uiText(conversation_texts::cut)},
            {QStringLiteral("copy"), uiText(conversation_texts::copy)},
            {QStringLiteral("paste"), uiText(conversation_texts::paste)},
            {QStringLiteral("selectAll"), uiText(conversation_texts::selectAll)}};
}

QVariantMap MessageComposerModel::limitedEdit(const QString& previous, const QString& proposed) const {
    const LimitedEdit edit = limitEdit(previous, proposed, kComposerMaxLength);
    return {{QStringLiteral("text"), edit.text}, {QStringLiteral("cursor"), edit.cursor}};
}

void MessageComposerModel::send() {
    const QString text = text_.trimmed();
    if (text.isEmpty()) return;
    // The field is free at once: what is typed next is the next message.
    setText(QString());
    if (!sender_) {
        emit submitted(text);
        return;
    }
    queued_.push_back(text);
    // A drain already running picks the new text up in its loop; a second one would break the
    // order.
    if (!sending_) spawn(sendQueued(), QStringLiteral("composer"));
}

QCoro::Task<> MessageComposerModel::sendQueued() {
    // The copy lives in the coroutine, so the flag outlasts the model.
    std::shared_ptr<bool> alive = alive_;
    sending_ = true;
    emit sendingChanged();
    // One at a time, so messages are stored in the order they were sent.
    while (!queued_.empty()) {
        const QString text = queued_.front();
        bool taken = false;
        // An exception leaves `taken` false, so a failed send is treated like a refusal and the
        // text comes back.
        try {
            taken = co_await sender_(text);
        } catch (...) {
            qCWarning(lcChats) << "composer send failed:" << describeError(std::current_exception());
        }
        // The model may have been destroyed during the wait, so this test must come before any
        // member is touched.
        if (!*alive) co_return;
        queued_.pop_front();
        if (!taken) putBack(text);
    }
    // The flag is cleared before the signal, so a handler that sends from it starts a new drain.
    sending_ = false;
    emit sendingChanged();
}

void MessageComposerModel::putBack(const QString& text) {
    // A refused text comes back in front of whatever was typed since.
    const QString typed = text_.trimmed();
    // With "hello" refused and "bye" typed since, the field holds "hello", a line break and "bye".
    // Blank typing is dropped, and setText applies the length limit to the joined text.
    setText(typed.isEmpty() ? text : text + QLatin1Char('\n') + text_);
}

// Text takes precedence over voice: voice is requested only from an empty field that is not
// embedded and has voice.
void MessageComposerModel::tapSendControl() {
    if (hasText_) {
        send();
    } else if (!embedded_ && hasVoice_) {
        emit voiceRequested();
    }
}

void MessageComposerModel::attach() {
    if (canAttach_) emit attachRequested();
}

void MessageComposerModel::setPasteHandler(PasteHandler handler) {
    pasteHandler_ = std::move(handler);
    // A bound override holds its own copy of the former handler, so it has to be bound again to
    // get the new one.
    if (paste_) bindPaste(paste_);
}

void MessageComposerModel::bindPaste(design::PasteOverride* paste) {
    paste_ = paste;
    if (!paste_) return;
    if (!pasteHandler_) {
        paste_->setHandler({});
        return;
    }
    // The lambda captures a copy instead of `this`, so the override can call it without reaching
    // into the model.
    PasteHandler handler = pasteHandler_;
    paste_->setHandler([handler]() { return handler(); });
}

}  // namespace orvel::chats
