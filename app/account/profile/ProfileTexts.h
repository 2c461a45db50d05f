/*
 * Holds the profile screen's wording as Russian and English pairs. ProfileModel::texts passes them
 * on under keys equal to the constants' names, apart from idCopied, so a new constant needs a row
 * there to reach the screen.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::account::profile_text {

// The order is Russian first, English second, throughout; swapped literals would show each text
// under the other language.
inline constexpr TextPair title{u"Профиль", u"Profile"};
inline constexpr TextPair edit{u"Изменить", u"Edit"};
inline constexpr TextPair editing{u"Редактирование профиля", u"Profile editing"};
inline constexpr TextPair personal{u"Личный", u"Personal"};
inline constexpr TextPair work{u"Рабочий", u"Work"};
inline constexpr TextPair business{u"Бизнес", u"Business"};
inline constexpr TextPair myId{u"Мой ID в Orvel", u"My Orvel ID"};
inline constexpr TextPair copy{u"Скопировать", u"Copy"};
// Not part of the texts map: copyOwnId emits it as a notice.
inline constexpr TextPair idCopied{u"ID скопирован", u"ID copied"};
inline constexpr TextPair bookings{u"Мои записи и брони", u"My bookings & appointments"};
inline constexpr TextPair back{u"Назад", u"Back"};
inline constexpr TextPair myDay{u"Мой день", u"My day"};
inline constexpr TextPair myDayHint{u"здоровье, дела, деньги", u"health, tasks, money"};
inline constexpr TextPair cards{u"Мои карты", u"My cards"};
inline constexpr TextPair documents{u"Документы", u"Documents"};
inline constexpr TextPair documentsHint{u"билеты, чеки", u"tickets, receipts"};
inline constexpr TextPair businessAccount{u"Бизнес-аккаунт", u"Business account"};
inline constexpr TextPair findPro{u"Найти мастера", u"Find a pro"};
inline constexpr TextPair contacts{u"Контакты", u"Contacts"};
inline constexpr TextPair invite{u"Пригласить друзей", u"Invite friends"};
inline constexpr TextPair inviteHint{u"без очереди", u"skip the line"};
inline constexpr TextPair aiSpending{u"Расходы на ИИ", u"AI spending"};
inline constexpr TextPair settings{u"Настройки", u"Settings"};
inline constexpr TextPair signOut{u"Выйти из аккаунта", u"Sign out"};
// The number is typed into both literals by hand, so they have to be changed together.
inline constexpr TextPair version{u"Orvel · версия 0.2", u"Orvel · version 0.2"};

}  // namespace orvel::account::profile_text
