/*
 * Holds the Russian and English wording of the scam hint, the scam card and the report dialog with
 * its outcome notices. The hint and card builders pick a language through uiText and join the
 * pieces end to end, so spaces and punctuation at the edge of a text belong to the sentence it
 * lands in. Changing one edge means checking the text that joins it.
 */
#pragma once

#include "core/text/TextTypes.h"

// Visible texts of the scam warnings and fraud reports. The explanations they frame stay Russian.
namespace orvel::chats::scam_texts {

// The trailing space is needed because the reason follows directly, and scamHintText adds the full
// stop: "Be careful: check who is writing to you."
inline constexpr TextPair hintLead{u"Будьте внимательны: ", u"Be careful: "};
inline constexpr TextPair hintFallback{u"проверьте, кто вам пишет", u"check who is writing to you"};

inline constexpr TextPair cardTitle{u"Похоже на мошенничество", u"Looks like a scam"};
// Has no full stop of its own because cardAdvice opens with one: "This message looks like a known
// scam. Don't share codes or send money."
inline constexpr TextPair cardFallback{u"Сообщение похоже на известную схему обмана",
                                       u"This message looks like a known scam"};
inline constexpr TextPair cardAdvice{u". Не называйте коды и не переводите деньги.",
                                     u". Don't share codes or send money."};
inline constexpr TextPair cardBlock{u"Заблокировать", u"Block"};
inline constexpr TextPair cardReport{u"Пожаловаться", u"Report"};
inline constexpr TextPair cardDismiss{u"Это свой", u"I know them"};
// Source line of the card; checkedWithModel replaces it when the verdict's model flag is set.
inline constexpr TextPair checkedHere{u"Проверено на компьютере", u"Checked on your computer"};
inline constexpr TextPair checkedWithModel{u"Проверено на компьютере · помощник",
                                           u"Checked on your computer · assistant"};

inline constexpr TextPair reportTitle{u"Пожаловаться на мошенника?", u"Report a scammer?"};
inline constexpr TextPair reportExplain{
    u"Модератор Orvel рассмотрит жалобу. Ваши сообщения он не читает. Собеседник не узнает, кто пожаловался.",
    u"A Orvel moderator will review the report. Moderators don't read your messages. The other person won't know who "
    u"reported them."};
inline constexpr TextPair reportAlsoBlock{u"Заодно заблокировать", u"Block them too"};
inline constexpr TextPair reportCancel{u"Отмена", u"Cancel"};
inline constexpr TextPair reportConfirm{u"Пожаловаться", u"Report"};

// A sent and an unsent report each have a second wording for when the person was blocked as well,
// so one notice covers both results.
inline constexpr TextPair sentBlocked{u"Жалоба отправлена, собеседник заблокирован.",
                                      u"Report sent, the person is blocked."};
inline constexpr TextPair sent{u"Жалоба отправлена модератору.", u"Report sent to a moderator."};
// Without a server nothing is sent or kept, so the notice says so rather than promising a later send.
inline constexpr TextPair notSentBlocked{
    u"Собеседник заблокирован на этом компьютере. Жалоба не отправлена: нет связи с сервером.",
    u"The person is blocked on this computer. The report wasn't sent: there's no connection to the server."};
inline constexpr TextPair notSent{u"Жалоба не отправлена: нет связи с сервером.",
                                  u"The report wasn't sent: there's no connection to the server."};
inline constexpr TextPair tooManyReports{u"Слишком много жалоб за сутки. Попробуйте завтра.",
                                         u"Too many reports today. Please try again tomorrow."};
inline constexpr TextPair reportFailed{u"Не получилось отправить жалобу — нет связи.",
                                       u"Couldn't send the report — no connection."};

}  // namespace orvel::chats::scam_texts
