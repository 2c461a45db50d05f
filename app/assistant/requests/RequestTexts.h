/*
 * Holds the lines that end or accompany a card action, each as a Russian and English pair.
 * requestStatusLine() picks most of them by status; runAssistantRequest() and runCardAction() use
 * the others directly.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::assistant::texts {

inline constexpr TextPair statusDone{u"Готово.", u"Done."};
inline constexpr TextPair statusPending{u"Отправлено, ждём ответ.", u"Sent, waiting for a reply."};
inline constexpr TextPair statusOnPhone{u"Делаю на телефоне.", u"Doing it on the phone."};
inline constexpr TextPair statusConfirmInvalid{u"Подтверждение устарело. Нажмите ещё раз.",
                                               u"The confirmation has expired. Tap again."};
// For a missing signer: shown before the question is asked if the first stage already demands
// strong authentication, otherwise after the service refuses.
inline constexpr TextPair paymentNoSigner{
    u"Оплату подтверждают лицом или пальцем — на телефоне с Face ID, Touch ID или отпечатком.",
    u"Payments are confirmed with your face or fingerprint — on a phone with Face ID, Touch ID or a fingerprint "
    u"sensor."};
// For a signer that exists but returned no signature, or a signature after which the service still
// demands strong authentication.
inline constexpr TextPair paymentRefused{u"Оплата не подтверждена: нужно подтвердить лицом или пальцем.",
                                         u"Payment not confirmed: please confirm with your face or fingerprint."};
inline constexpr TextPair statusMissing{u"Не хватает данных — уточните у помощника.",
                                        u"Some details are missing — ask the assistant."};
inline constexpr TextPair statusNotImplemented{u"Это действие появится в следующей версии.",
                                               u"This action is coming in the next version."};
inline constexpr TextPair statusFailed{u"Не получилось. Попробуйте позже.",
                                       u"Something went wrong. Please try again later."};
// Shown when the service wants a confirmation but its reply has no usable confirm_id.
inline constexpr TextPair noConfirmation{u"Сервер не прислал подтверждение. Попробуйте ещё раз.",
                                         u"The server didn't send a confirmation. Please try again."};
inline constexpr TextPair cancelled{u"Отменено.", u"Cancelled."};
// The question asked when the action brings none of its own.
inline constexpr TextPair sendIt{u"Отправляю?", u"Send it?"};
// Also covers any exception that isn't an ApiException.
inline constexpr TextPair noConnection{u"Нет связи. Попробуйте ещё раз.", u"No connection. Please try again."};

}  // namespace orvel::assistant::texts
