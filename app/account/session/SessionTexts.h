/*
 * Fixed sign-in and session messages as language pairs, Russian first and English second; the
 * order decides which wording is shown for a language.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::account::session_text {

// The ten digits are counted after the +7, so the prefix is not one of them.
inline constexpr TextPair badNumber{u"Проверьте номер: 10 цифр после +7.", u"Check the number: 10 digits after +7."};
inline constexpr TextPair signInAgain{u"Войдите заново.", u"Please sign in again."};
inline constexpr TextPair waitlistSignInAgain{u"Войдите по номеру ещё раз — место в очереди сохранено.",
                                              u"Sign in with your number again — your place in line is saved."};
inline constexpr TextPair sessionEnded{u"Сеанс завершён, войдите снова",
                                       u"Your session has ended, please sign in again"};
inline constexpr TextPair you{u"Вы", u"You"};

}  // namespace orvel::account::session_text
