/*
 * Passes QML calls on to the bubble rules and turns plain QML values into the types those take; a
 * tick number outside the enum counts as no tick.
 */
#include "chats/bubble/BubbleQml.h"

#include "chats/bubble/BubbleRules.h"

namespace orvel::chats {

double BubbleQml::metaWidth(double timeLabelWidth, int tick) const {
    return bubbleMetaWidth(timeLabelWidth, bubbleTickFromIndex(tick));
}

double BubbleQml::maxWidth(double available, bool own, bool withAuthorAvatar) const {
    return bubbleMaxWidth(available, own, withAuthorAvatar);
}

QString BubbleQml::accessibleLabel(bool own, const QString& authorName, const QString& timeLabel, int tick) const {
    // An empty name from QML stands for no author, which makes the label fall back to the general
    // word.
    return bubbleAccessibleLabel(own, authorName.isEmpty() ? std::nullopt : std::optional<QString>(authorName),
                                 timeLabel, bubbleTickFromIndex(tick));
}

QString BubbleQml::retryLabel() const { return uiText({u"Не отправлено. Повторить", u"Not sent. Retry"}); }

}  // namespace orvel::chats
