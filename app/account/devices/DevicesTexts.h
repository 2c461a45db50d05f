/*
 * Holds the wordings of the devices screen as compile-time constants, with the Russian text first
 * and the English second in each pair. Some entries are fragments that make a sentence once joined
 * to a device name or a time, so their spaces and quotation marks count.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::account::devices_text {

inline constexpr TextPair title{u"Устройства", u"Devices"};
inline constexpr TextPair settingsPlace{u"Настройки", u"Settings"};
inline constexpr TextPair loadFailed{u"Не удалось загрузить устройства.", u"Couldn't load devices."};
inline constexpr TextPair thisDevice{u"Это устройство", u"This device"};
inline constexpr TextPair otherDevices{u"Другие", u"Other devices"};
inline constexpr TextPair security{u"Защита", u"Security"};
inline constexpr TextPair cloudPassword{u"Облачный пароль", u"Cloud password"};
inline constexpr TextPair passkey{u"Ключ доступа", u"Passkey"};
inline constexpr TextPair comingSoon{u"скоро", u"coming soon"};
inline constexpr TextPair note{
    u"Новое устройство может выйти на других только через сутки — угонщик не успеет выгнать вас.",
    u"A new device can sign out other devices only after 24 hours — so a hijacker can't lock you out in time."};
inline constexpr TextPair main{u"основное", u"main"};
inline constexpr TextPair justNow{u"сейчас", u"just now"};
// Ends in a space because the time follows directly, as in "today, 14:05".
inline constexpr TextPair todayPrefix{u"сегодня, ", u"today, "};
inline constexpr TextPair signOut{u"Выйти", u"Sign out"};
// The opening quotation mark is here and the closing one, with the question mark, is in askTail. A
// device called Pixel gives: Sign out on “Pixel”? Change the two together.
inline constexpr TextPair askLead{u"Выйти на «", u"Sign out on “"};
inline constexpr TextPair askTail{u"»?", u"”?"};
inline constexpr TextPair askText{u"На этом устройстве придётся войти заново по номеру.",
                                  u"You'll need to sign in again with your phone number on this device."};
inline constexpr TextPair cancel{u"Отмена", u"Cancel"};
inline constexpr TextPair notAllowed{
    u"Выйти на этом устройстве можно с основного телефона или через сутки после входа.",
    u"You can sign out of this device from your main phone or 24 hours after signing in."};

}  // namespace orvel::account::devices_text
