/*
 * Works out a bubble's tick, widths and spoken label from the arguments alone, keeping nothing
 * between calls. A tick comes from a message status or from a number, and then decides both the
 * extra room in the meta row and the last part of the accessibility label.
 */
#include "chats/bubble/BubbleRules.h"

#include <algorithm>

namespace orvel::chats {

BubbleTick bubbleTickFor(data::MessageStatus status, bool own) {
    if (!own) return BubbleTick::none;
    switch (status) {
        case data::MessageStatus::pending:
            return BubbleTick::pending;
        case data::MessageStatus::sent:
            return BubbleTick::sent;
        case data::MessageStatus::delivered:
            return BubbleTick::delivered;
        case data::MessageStatus::read:
            return BubbleTick::read;
        case data::MessageStatus::failed:
            return BubbleTick::failed;
    }
    // Reached only by a value outside the enumerators above; leaving out a default case lets the
    // compiler warn when a status is added.
    return BubbleTick::none;
}

BubbleTick bubbleTickFromIndex(int index) {
    // The check relies on failed being the last enumerator: a tick added after it would read as
    // none.
    if (index < 0 || index > static_cast<int>(BubbleTick::failed)) return BubbleTick::none;
    return static_cast<BubbleTick>(index);
}

QString bubbleTickWord(BubbleTick tick, const AppStrings& strings) {
    switch (tick) {
        case BubbleTick::none:
            return {};
        case BubbleTick::pending:
            return strings.pick({u"ждёт отправки", u"waiting to send"});
        case BubbleTick::sent:
            return strings.pick({u"отправлено", u"sent"});
        case BubbleTick::delivered:
            return strings.pick({u"доставлено", u"delivered"});
        case BubbleTick::read:
            return strings.pick({u"прочитано", u"read"});
        case BubbleTick::failed:
            return strings.pick({u"не отправлено", u"not sent"});
    }
    return {};
}

double bubbleMetaWidth(double timeLabelWidth, BubbleTick tick) {
    return timeLabelWidth + (tick != BubbleTick::none ? bubble::kTickAllowance : 0) + bubble::kMetaAllowance;
}

double bubbleMaxWidth(double available, bool own, bool withAuthorAvatar) {
    // In a row of 400 px an own bubble may take 320 px, while an incoming one beside an avatar
    // gets 0.8 * (400 - 32 - 12) = 284.8 px.
    const double room = (!own && withAuthorAvatar) ? available - bubble::kAvatarSlot - bubble::kAvatarGap : available;
    // A row narrower than the avatar and its gap leaves negative room, which becomes a width of 0.
    return std::max(0.0, bubble::kMaxWidthShare * room);
}

QString bubbleAccessibleLabel(bool own, const std::optional<QString>& authorName, const QString& timeLabel,
                              BubbleTick tick, const AppStrings& strings) {
    QString who;
    if (own)
        who = strings.pick({u"Вы", u"You"});
    else if (authorName && !authorName->isEmpty())
        who = *authorName;
    else
        who = strings.pick({u"Собеседник", u"The other person"});
    QString label = who + QStringLiteral(", ") + timeLabel;
    const QString word = bubbleTickWord(tick, strings);
    // Without a tick the label ends after the time, as in "The other person, 12:30"; an own read
    // message gives "You, 12:30, read".
    if (!word.isEmpty()) label += QStringLiteral(", ") + word;
    return label;
}

}  // namespace orvel::chats
