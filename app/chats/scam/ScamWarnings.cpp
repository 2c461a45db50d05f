#include "chats/scam/ScamWarnings.h"

#include "chats/scam/ScamTexts.h"
#include "core/text/AppStrings.h"

namespace orvel::chats {

namespace texts = scam_texts;

void DismissedScamWarnings::dismiss(const QString& messageId) {
    if (state().contains(messageId)) return;
    QSet<QString> next = state();
    next.insert(messageId);
    setState(std::move(next));
}

const NotifierProvider<DismissedScamWarnings> dismissedScamWarningsProvider(
    QStringLiteral("dismissedScamWarningsProvider"));

QString scamHintText(const FraudVerdict& verdict) {
    const QString reason = verdict.explanations.isEmpty() ? uiText(texts::hintFallback) : verdict.explanations.front();
    return uiText(texts::hintLead) + reason + u'.';
}

AssistantCard scamCardOf(const FraudVerdict& verdict) {
    QString lead = uiText(texts::cardFallback);
    if (!verdict.explanations.isEmpty()) {
        lead = verdict.explanations.front();
        if (!lead.isEmpty()) lead[0] = lead[0].toUpper();
    }
    AssistantCard card;
    card.title = uiText(texts::cardTitle);
    card.kind = QStringLiteral("fraud");
    card.tone = QStringLiteral("err");
    card.body = lead + uiText(texts::cardAdvice);
    const auto action = [](const char* id, const TextPair& text, bool primary) {
        CardAction a;
        a.id = QString::fromLatin1(id);
        a.text = uiText(text);
        a.primary = primary;
        return a;
    };
    card.actions = {action("block", texts::cardBlock, true), action("report", texts::cardReport, true),
                    action("dismiss", texts::cardDismiss, false)};
    card.srcText = uiText(verdict.model ? texts::checkedWithModel : texts::checkedHere);
    return card;
}

}  // namespace orvel::chats
