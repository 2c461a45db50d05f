/*
 * Presents the secretary's transcript to a reply panel and passes typed replies back to it. The
 * transcript is read on attaching; until then there are no lines, the input is hidden and a
 * submitted reply is dropped.
 */
#include "calls/screen/SecretaryReplyPanelModel.h"

#include "calls/CallsTexts.h"
#include "calls/secretary/SecretaryProviders.h"
#include "core/text/AppStrings.h"

namespace orvel::calls {

namespace t = call_screen_texts;

SecretaryReplyPanelModel::SecretaryReplyPanelModel(QObject* parent) : ScopedViewModel(parent) {}

void SecretaryReplyPanelModel::attached() {
    transcript_ = container()->read(secretaryTranscriptProvider);
    connect(transcript_.get(), &SecretaryTranscript::changed, this, &SecretaryReplyPanelModel::changed);
    // Lines already in the transcript before the connection bring no signal of their own, so the
    // view is told once here.
    emit changed();
}

QVariantList SecretaryReplyPanelModel::lines() const {
    QVariantList out;
    if (!transcript_) return out;
    for (const SecretaryLine& line : transcript_->lines())
        out << QVariantMap{
            {QStringLiteral("receptionist"), line.fromReceptionist},
            {QStringLiteral("text"), line.fromReceptionist ? uiText(t::receptionistLine) + line.text : line.text}};
    return out;
}

bool SecretaryReplyPanelModel::inputShown() const {
    return transcript_ && transcript_->typedMode() && transcript_->isWaitingForTypedReply();
}

QString SecretaryReplyPanelModel::hint() const { return uiText(t::replyHint); }
QString SecretaryReplyPanelModel::sendLabel() const { return uiText(t::send); }

void SecretaryReplyPanelModel::submit(const QString& text) {
    // Trimmed before cutting, so leading blanks do not use up the limit.
    if (transcript_) transcript_->submitTypedReply(text.trimmed().left(kMaxReply));
}

}  // namespace orvel::calls
