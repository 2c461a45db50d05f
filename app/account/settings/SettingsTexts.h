/*
 * Wording of the settings screen, its theme and language sheets and the licences page, as
 * compile-time pairs with Russian first and English second. Single texts are looked up by name,
 * whereas the label and hint arrays are indexed by enum number, so their order and length are part
 * of their meaning.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::account::settings_text {

inline constexpr TextPair title{u"Настройки", u"Settings"};
// Used for the back link when the page directly below settings is the profile; in other cases
// backPlain is shown.
inline constexpr TextPair profilePlace{u"Профиль", u"Profile"};
inline constexpr TextPair backPlain{u"Назад", u"Back"};
inline constexpr TextPair devices{u"Безопасность и устройства", u"Security & devices"};
inline constexpr TextPair privacy{u"Приватность", u"Privacy"};
inline constexpr TextPair notifications{u"Уведомления", u"Notifications"};
inline constexpr TextPair connectComputer{u"Подключить компьютер", u"Connect a computer"};
inline constexpr TextPair onDevice{u"ИИ на компьютере", u"AI on computer"};
// Lower case because it stands as a trailing value in a row, not as a title. It has no "on"
// counterpart: that state shows an empty value.
inline constexpr TextPair off{u"выключен", u"off"};
inline constexpr TextPair chatsFolders{u"Чаты и папки", u"Chats & folders"};
inline constexpr TextPair folders{u"Папки", u"Folders"};
inline constexpr TextPair workMode{u"Рабочий режим", u"Work mode"};
// Both wordings name the same hour, 23:00 being 11 pm, so a change to one needs the other changed
// too.
inline constexpr TextPair workModeHint{u"после 23:00", u"after 11 pm"};
inline constexpr TextPair appearance{u"Оформление", u"Appearance"};
inline constexpr TextPair language{u"Язык", u"Language"};
inline constexpr TextPair transfer{u"Перенести переписку", u"Transfer chats"};
// The noun form of the transfer row's text, which is phrased as an action; the two have separate
// keys in the screen's text map.
inline constexpr TextPair transferFeature{u"Перенос переписки", u"Chat transfer"};
inline constexpr TextPair waiting{u"Ждут отправки", u"Waiting to send"};
// Chosen for any outbox count other than zero, so the wording must fit one message as well as
// many.
inline constexpr TextPair waitingSome{u"Уйдут, когда появится связь", u"They'll be sent once you're online"};
// Chosen when the outbox count is zero, which is also the count before the first value has
// arrived.
inline constexpr TextPair waitingNone{u"Все сообщения ушли", u"All messages sent"};
inline constexpr TextPair about{u"О приложении", u"About"};
inline constexpr TextPair licences{u"Лицензии", u"Licenses"};
inline constexpr TextPair verify{u"Подтвердить личность", u"Verify identity"};
inline constexpr TextPair blueCheck{u"Синяя галочка", u"Blue check mark"};

inline constexpr TextPair theme{u"Тема", u"Theme"};
inline constexpr TextPair background{u"Фон", u"Background"};
inline constexpr TextPair liveBackground{u"Живой фон", u"Live background"};
inline constexpr TextPair liveBackgroundHint{u"Сияние медленно переливается", u"The glow slowly shimmers"};
inline constexpr TextPair reduceMotion{u"Уменьшить движение", u"Reduce motion"};
inline constexpr TextPair reduceMotionHint{u"Свет на месте, лебедь не двигается",
                                           u"The light stays still, the swan doesn't move"};
inline constexpr TextPair splash{u"Заставка", u"Splash screen"};
inline constexpr TextPair splashHaptics{u"Вибрация заставки", u"Splash vibration"};
inline constexpr TextPair splashHapticsHint{u"Лёгкие толчки, пока собирается лебедь",
                                            u"Gentle taps while the swan comes together"};

// ThemeChoice in enum order: label, then the sheet's subtitle.
inline constexpr TextPair themeLabels[] = {
    {u"Как на компьютере", u"Same as computer"},
    {u"Тёмный вечер", u"Dark Evening"},
    {u"Тёплый закат", u"Warm Sunset"},
    {u"Светлый день", u"Light Day"},
};
// Position ties a hint to its label and key: index 3 joins the key "day", the label "Light Day"
// and the hint "Light and calm, a soft sheen". The theme sheet reads exactly indexes 0 to 3, so a
// shorter array would be read past its end.
inline constexpr TextPair themeHints[] = {
    {u"Днём «Светлый день», вечером «Тёмный вечер»", u"Light Day in the daytime, Dark Evening at night"},
    {u"Тёплый тёмный фон, терракотовое сияние", u"Warm dark background, terracotta glow"},
    {u"Светлый закат, тёплое зарево", u"Light sunset, warm glow"},
    {u"Светлая и спокойная, лёгкий отблик", u"Light and calm, a soft sheen"},
};
// AppLanguage in enum order.
inline constexpr TextPair languageLabels[] = {
    {u"Как в системе", u"System default"},
    {u"Русский", u"Русский"},
    {u"English", u"English"},
};

// The licences page.
inline constexpr TextPair licencesTitle{u"Лицензии", u"Licenses"};
// The licences page uses this for its back link. It has the same words as the settings title but
// its own constant, so either can be reworded alone.
inline constexpr TextPair settingsPlace{u"Настройки", u"Settings"};

}  // namespace orvel::account::settings_text
