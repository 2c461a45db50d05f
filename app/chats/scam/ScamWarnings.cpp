/*
 * Keeps the set of dismissed message ids and turns a verdict into the hint line or card. Both
 * builders use only the first explanation and fall back to a general text when there is none.
 * Explanations are inserted as they come, while the text around them follows the interface
 * language.
 */
#include "chats/scam/ScamWarnings.h"

#include "chats/scam/ScamTexts.h"
#include "core/text/AppStrings.h"

namespace orvel::chats {

void DismissedScamWarnings::dismiss(const QString& messageId) {
    if (state().contains(messageId)) return;
    // Edits a copy and hands it to setState, the step through which the new set replaces the old
    // one.
    QSet<QString> next = state();
    next.insert(messageId);
    setState(std::move(next));
}

const NotifierProvider<DismissedScamWarnings> dismissedScamWarningsProvider(
    QStringLiteral("dismissedScamWarningsProvider"));

QString scamHintText(const FraudVerdict& verdict) {
    const QString reason =
        verdict.explanations.isEmpty() ? uiText(scam_texts::hintFallback) : verdict.explanations.front();
    return uiText(scam_texts::hintLead) + reason + u'.';
}

data::AssistantCard scamCardOf(const FraudVerdict& verdict) {
    QString lead = uiText(scam_texts::cardFallback);
    if (!verdict.explanations.isEmpty()) {
        lead = verdict.explanations.front();
        // Capitalised because it opens the card's body; the guard covers an explanation that is
        // present but empty.
        if (!lead.isEmpty()) lead[0] = lead[0].toUpper();
    }
    data::AssistantCard card;
    card.title = uiText(scam_texts::cardTitle);
    card.kind = QStringLiteral("fraud");
    card.tone = QStringLiteral("err");
    card.body = lead + uiText(scam_texts::cardAdvice);
    const auto action = [](const char* id, const TextPair& text, bool primary) {
        data::CardAction a;
        a.id = QString::fromLatin1(id);
        a.text = uiText(text);
        a.primary = primary;
        return a;
    };
    // The ids come back as actionId in ScamWarningModel::act, so they stay the same in every
    // language.
    card.actions = {action("block", scam_texts::cardBlock, true), action("report", scam_texts::cardReport, true),
                    action("dismiss", scam_texts::cardDismiss, false)};
    card.srcText = uiText(verdict.model ? scam_texts::checkedWithModel : scam_texts::checkedHere);
    return card;
}

}  // namespace orvel::chats
