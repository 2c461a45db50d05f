/*
 * Holds the Russian and English wordings for both sides of linking a computer, Russian first in
 * each pair. They fall into messages about the state of a link, the computer's screen and the
 * phone's screen. Several texts quote labels or state rules that are set elsewhere, so a change
 * there has to be carried over by hand.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::account::link_text {

// Answers of the link service.
inline constexpr TextPair timeRanOut{u"Время вышло или вход отклонён.", u"Time ran out or the sign-in was declined."};
inline constexpr TextPair codeGone{u"Код больше не действует.", u"This code is no longer valid."};
// Shown when the computer's own expiry timer fires, not in reply to an answer from the service. It
// replaces whatever error was there before.
inline constexpr TextPair codeExpired{u"Код устарел.", u"The code has expired."};
inline constexpr TextPair newDevice{u"Новое устройство", u"New device"};

// The computer's screen.
inline constexpr TextPair byNumber{u"По номеру", u"By number"};
// The line break splits the heading in two at a fixed place in each language.
inline constexpr TextPair computerTitle{u"Войдите\nс телефона", u"Sign in\nfrom your phone"};
// Leads the user by name to the phone's screen, so it has to agree with settingsPlace and
// phoneTitle in both languages. The last sentence offers the other way, the phone's camera, which
// needs a QR code that holds a URL.
inline constexpr TextPair computerLead{
    u"На телефоне: Профиль → Настройки → «Подключить компьютер» и наведите камеру на код. Или просто наведите камеру "
    u"телефона.",
    u"On your phone: Profile → Settings → “Connect a computer”, then point the camera at the code. Or just point your "
    u"phone camera at it."};
inline constexpr TextPair orEnterCode{u"или введите код", u"or enter the code"};
// Names the action of startDeviceLink(), which drops the current ticket, so the code shown until
// then is no longer polled.
inline constexpr TextPair showNewCode{u"Показать новый код", u"Show a new code"};
inline constexpr TextPair footnote{
    u"Сообщения появятся на компьютере сами: они хранятся на сервере Orvel в зашифрованном виде.",
    u"Messages will appear on the computer by themselves: they're stored encrypted on the Orvel server."};
inline constexpr TextPair qrLabel{u"QR-код для входа", u"Sign-in QR code"};

// The phone's screen.
inline constexpr TextPair phoneTitle{u"Подключить компьютер", u"Connect a computer"};
inline constexpr TextPair settingsPlace{u"Настройки", u"Settings"};
inline constexpr TextPair phoneLead{
    u"На компьютере откройте Orvel → «Войти с телефона» и введите код с экрана.",
    u"On the computer, open Orvel → “Sign in from phone” and enter the code from the screen."};
// The computer shows the code as "1234 5678"; normalizeLinkCode() accepts it with or without the
// space.
inline constexpr TextPair codeField{u"Код с компьютера", u"Code from the computer"};
inline constexpr TextPair find{u"Найти", u"Find"};
inline constexpr TextPair wantsSignIn{u"Просит вход в ваш аккаунт", u"Wants to sign in to your account"};
inline constexpr TextPair warning{u"Подключайте, только если это ваш компьютер и он сейчас перед вами.",
                                  u"Connect only if this is your computer and it's right in front of you."};
inline constexpr TextPair connect{u"Подключить", u"Connect"};
inline constexpr TextPair notMe{u"Это не я", u"It wasn't me"};
// States the rule that normalizeLinkCode() checks. A different code length would have to be
// changed here, there and in formatLinkCode().
inline constexpr TextPair codeHint{u"Код — 8 цифр с экрана компьютера.",
                                   u"The code is 8 digits from the computer screen."};
// Speaks of a code that is unknown or too old, whereas codeHint is about its form.
inline constexpr TextPair codeNotFound{u"Код не найден или устарел.", u"Code not found or expired."};
inline constexpr TextPair connected{u"Компьютер подключён. Сообщения появятся там через пару секунд.",
                                    u"Computer connected. Messages will appear there in a couple of seconds."};
inline constexpr TextPair declined{u"Вход отклонён.", u"Sign-in declined."};

}  // namespace orvel::account::link_text
