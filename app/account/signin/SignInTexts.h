/*
 * Holds the sign-in wording as Russian and English pairs, Russian first, and declares the
 * functions that put variable lines together. Some pairs are whole texts, while others are
 * fragments set around a number, a name or a countdown, so their edge blanks and punctuation are
 * part of the sentence. uiText takes a pair alone, and pickText is given the language by its
 * caller, as parseVerifyOutcome does for nextStep.
 */
#pragma once

#include <QString>

#include "account/AccountText.h"
#include "core/text/TextTypes.h"

namespace orvel::account {

namespace signin_text {

// Service answers.
inline constexpr TextPair nextStep{u"Нужен второй шаг входа — он появится в следующей версии.",
                                   u"A second sign-in step is needed — it's coming in the next version."};
// The length is written into the words, so this fits four-digit codes only, while parsePhoneStart
// accepts lengths from 4 to 8.
inline constexpr TextPair demoBadCode{u"Код — 4 цифры.", u"The code is 4 digits."};

// Phone entry.
inline constexpr TextPair productName{u"Orvel", u"Orvel"};
// The line break is part of the title, and each language sets its own.
inline constexpr TextPair phoneTitle{u"Ваш номер\nтелефона", u"Your phone\nnumber"};
inline constexpr TextPair phoneLead{u"Позвоним или пришлём код. Номер увидят только те, кому вы разрешите.",
                                    u"We'll call or text you a code. Only people you allow will see your number."};
inline constexpr TextPair phoneLabel{u"Номер телефона", u"Phone number"};
inline constexpr TextPair getCode{u"Получить код", u"Get code"};
inline constexpr TextPair signInByQr{u"Войти с телефона по QR", u"Sign in from your phone via QR"};
// Opens a sentence that runs on through termsName, termsAnd and privacyName. The trailing blank
// separates it from the first name, and the Russian names are in the case that this verb needs.
inline constexpr TextPair termsLead{u"Нажимая, вы принимаете ", u"By continuing, you accept the "};
inline constexpr TextPair termsName{u"условия", u"terms"};
inline constexpr TextPair termsAnd{u" и ", u" and "};
inline constexpr TextPair privacyName{u"политику конфиденциальности", u"privacy policy"};

// Code entry.
inline constexpr TextPair backToNumber{u"Номер", u"Number"};
inline constexpr TextPair codeTitle{u"Введите код", u"Enter the code"};
// codeHintText puts the phone number between this and callHintTail, so the blank at the end must
// stay.
inline constexpr TextPair callHintLead{u"Сейчас позвоним на ", u"We're calling "};
// Starts with the full stop in Russian but with " now" in English, because the number ends the
// sentence only in Russian.
inline constexpr TextPair callHintTail{
    u". Код — 4 последние цифры номера, отвечать не нужно.",
    u" now. The code is the last 4 digits of the calling number, no need to answer."};
inline constexpr TextPair smsHintLead{u"Отправили SMS с кодом на ", u"We sent a text with the code to "};
inline constexpr TextPair smsHintTail{u".", u"."};
inline constexpr TextPair signIn{u"Войти", u"Sign in"};
// With resendUnit and 42 seconds left, this reads "No call? You can get a text in 42 s".
inline constexpr TextPair resendLead{u"Не звонят? Прислать SMS можно через ", u"No call? You can get a text in "};
inline constexpr TextPair resendUnit{u" с", u" s"};
// The countdown's linkText() returns this at any time; whether a resend is due is told by
// canResend().
inline constexpr TextPair sendSms{u"Прислать SMS", u"Text me the code"};

// Waitlist view.
inline constexpr TextPair waitTitle{u"Вы в очереди", u"You're on the waitlist"};
inline constexpr TextPair waitLead{u"Номер подтверждён. Пускаем постепенно, чтобы всё работало быстро.",
                                   u"Number confirmed. We're letting people in gradually so everything stays fast."};
inline constexpr TextPair placeInLine{u"МЕСТО В ОЧЕРЕДИ", u"PLACE IN LINE"};
// Stands in for a waiting time when the hours are 0 or less, which includes an answer without
// "eta_hours".
inline constexpr TextPair waitSoon{u"Скоро пустим — пришлём уведомление.",
                                   u"We'll let you in soon — we'll send a notification."};
inline constexpr TextPair inviteHint{
    u"Без очереди — по приглашению: попросите друга из Orvel пригласить ваш номер в профиле.",
    u"Skip the line with an invite: ask a friend on Orvel to invite your number from their profile."};
inline constexpr TextPair checkPlace{u"Проверить место", u"Check my place"};
inline constexpr TextPair otherNumber{u"Другой номер", u"Different number"};

// The password store stayed locked at start; its lead is the keyring's own text.
inline constexpr TextPair lockedTitle{u"Хранилище паролей заблокировано", u"The password store is locked"};
inline constexpr TextPair tryAgain{u"Повторить", u"Try again"};

// Profile name.
inline constexpr TextPair nameTitle{u"Как вас зовут?", u"What's your name?"};
inline constexpr TextPair firstName{u"Имя", u"First name"};
inline constexpr TextPair lastName{u"Фамилия", u"Last name"};
// True to save(), which accepts an empty last name and sends the first name alone.
inline constexpr TextPair lastNameHint{u"по желанию", u"optional"};
inline constexpr TextPair nameLead{
    u"Имя увидят те, с кем вы переписываетесь. Фото добавите позже в профиле.",
    u"People you chat with will see your name. You can add a photo later in your profile."};
inline constexpr TextPair nextButton{u"Дальше", u"Next"};
inline constexpr TextPair laterButton{u"Позже", u"Later"};
// Shown by save() when both fields are blank after trimming; a last name alone is enough to pass.
inline constexpr TextPair nameMissing{u"Напишите имя — так вас узнают друзья.",
                                      u"Enter your name — that's how friends will recognize you."};
// Shown for the service's "bad_name" answer. The 64 is fixed in the wording and is not tied to
// kMaxFieldLength, which limits each field to 40.
inline constexpr TextPair nameTooLong{u"Имя слишком длинное — до 64 букв.",
                                      u"That name is too long — 64 characters max."};

}  // namespace signin_text

// The code hint of code entry for `channel` ("call" or "sms") and the number in display form.
QString codeHintText(const QString& channel, const QString& phoneDisplay);
// The waiting-time line of the waitlist view.
QString waitlistEtaText(int etaHours);
// The place in line: the position, or "—" below 1.
QString waitlistPositionText(int position);
// The countdown line while `seconds` remain.
QString resendCountdownText(int seconds);

}  // namespace orvel::account
