/*
 * Holds the Russian and English wording of the contacts screen and its two dialogs. The models
 * pass a pair to uiText whenever a text is read, so after a language change their stateChanged
 * signal is enough to refresh the view.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::account::contacts_text {

inline constexpr TextPair chatsPlace{u"Чаты", u"Chats"};
inline constexpr TextPair title{u"Контакты", u"Contacts"};
inline constexpr TextPair searchHint{u"Имя или @ник", u"Name or @username"};
// Serves both as the screen's button text and as the title of the dialog.
inline constexpr TextPair findByPhone{u"Найти по номеру телефона", u"Find by phone number"};
inline constexpr TextPair writeById{u"Написать по ID в Orvel", u"Message by Orvel ID"};
// Ends in a space because the number of matches is appended: three give "Contacts 3".
inline constexpr TextPair caption{u"Контакты ", u"Contacts "};
inline constexpr TextPair online{u"в сети", u"online"};
inline constexpr TextPair noneFound{u"Никого не нашли", u"No one found"};
inline constexpr TextPair noContacts{u"Контактов пока нет. Найдите человека по номеру — и напишите ему.",
                                     u"No contacts yet. Find someone by phone number and message them."};
inline constexpr TextPair openFailed{u"Не удалось открыть контакты.", u"Couldn't open contacts."};
// Stored as the contact's name when none is given, so it stays in the language of that moment.
inline constexpr TextPair newContact{u"Новый собеседник", u"New contact"};

// Find by phone.
inline constexpr TextPair phoneLabel{u"Номер телефона", u"Phone number"};
inline constexpr TextPair cancel{u"Отмена", u"Cancel"};
inline constexpr TextPair find{u"Найти", u"Find"};
inline constexpr TextPair badPhone{u"Проверьте номер: +7 и 10 цифр", u"Check the number: + and country code"};
// Shown when the lookup answers 404, which is not treated as an error.
inline constexpr TextPair notOnOrvel{
    u"Этого номера пока нет в Orvel. Пригласите человека — пришлите ему ссылку на приложение.",
    u"This number isn't on Orvel yet. Invite them — send a link to the app."};
// Replaces the general API error text for status 429.
inline constexpr TextPair tooManySearches{u"Слишком много поисков подряд. Попробуйте позже.",
                                          u"Too many searches in a row. Try again later."};

// Message by ID.
inline constexpr TextPair byIdTitle{u"Написать по ID", u"Message by ID"};
inline constexpr TextPair idLabel{u"ID из профиля собеседника", u"ID from the person's profile"};
inline constexpr TextPair saveAs{u"Как подписать", u"Save as"};
inline constexpr TextPair message{u"Написать", u"Message"};
inline constexpr TextPair badId{u"Проверьте ID: латинские буквы и цифры",
                                u"Check the ID: Latin letters and digits only"};

}  // namespace orvel::account::contacts_text
