/*
 * Formats the unread badge and supplies the chat tiles' short labels to QML in the interface
 * language.
 */
#include "chats/list/ChatTileRules.h"

#include <cmath>

#include "core/text/AppStrings.h"

namespace orvel::chats {

QString unreadBadgeText(qint64 count) { return count > 999 ? QStringLiteral("999+") : QString::number(count); }

QString ChatTileQml::unreadText(double count) const {
    // The check and the cap come before the cast, since NaN, infinity or a value above qint64's
    // range has no defined result there. NaN reads as 0, while 1e20 is cut to 1e15 and shows as
    // 999+.
    return unreadBadgeText(std::isfinite(count) ? static_cast<qint64>(std::min(count, 1e15)) : 0);
}
QString ChatTileQml::pinnedLabel() const { return uiText({u"закреплён", u"pinned"}); }
QString ChatTileQml::menuHint() const { return uiText({u"меню чата", u"chat menu"}); }
QString ChatTileQml::awaitingTitle() const { return uiText({u"Ждут ответа", u"Waiting for a reply"}); }
QString ChatTileQml::openLabel() const { return uiText({u"Открыть", u"Open"}); }
QString ChatTileQml::backLabel() const { return uiText({u"Назад", u"Back"}); }
QString ChatTileQml::mutedLabel() const { return uiText({u"без звука", u"muted"}); }
QString ChatTileQml::selectChatHint() const { return uiText({u"Выберите чат слева", u"Select a chat on the left"}); }

}  // namespace orvel::chats
