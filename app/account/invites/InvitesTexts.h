/*
 * Holds the Russian and English wordings of the invites screen, Russian first in each pair.
 * InvitesModel.cpp joins some of them to a number, so their spaces and punctuation are part of the
 * result.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::account::invites_text {

inline constexpr TextPair title{u"Пригласить друзей", u"Invite friends"};
inline constexpr TextPair profilePlace{u"Профиль", u"Profile"};
inline constexpr TextPair lead{u"Orvel открываем постепенно. Друг по вашему приглашению входит сразу, без очереди.",
                               u"We're opening Orvel gradually. A friend you invite gets in right away, no waitlist."};
inline constexpr TextPair left{u"Осталось приглашений", u"Invites left"};
inline constexpr TextPair phoneLabel{u"Номер друга", u"Friend's number"};
inline constexpr TextPair invite{u"Пригласить", u"Invite"};
// The number is appended directly, hence the space at the end.
inline constexpr TextPair invited{u"Приглашены ", u"Invited: "};
inline constexpr TextPair accepted{u"принято", u"accepted"};
inline constexpr TextPair pending{u"ждём", u"pending"};
inline constexpr TextPair loadFailed{u"Не удалось загрузить приглашения.", u"Couldn't load invites."};
inline constexpr TextPair badPhone{u"Проверьте номер: 10 цифр после +7.", u"Check the number: 10 digits after +7."};
// The notice is sentLead, the count and sentTail. With 4 left, English reads "Invite sent. 4
// left.", while Russian has all its words before the number and only the full stop after it.
inline constexpr TextPair sentLead{u"Приглашение отправлено. Осталось ", u"Invite sent. "};
inline constexpr TextPair sentTail{u".", u" left."};
inline constexpr TextPair noneLeft{u"Приглашения закончились.", u"No invites left."};
inline constexpr TextPair tooOften{u"Слишком часто. Попробуйте завтра.", u"Too many attempts. Try again tomorrow."};

}  // namespace orvel::account::invites_text
