/*
 * Holds the visible texts of calls as compile-time constants, Russian first and English second, in
 * four namespaces split by where they appear. Names such as removed, failed, muted and saved recur
 * in several namespaces with their own texts, so importing two of them at once makes those names
 * ambiguous. Texts with %1 or %2 are templates to be filled before display, and texts that begin
 * or end with a space are fragments to be joined to others, so that space is part of the value.
 */
#pragma once

#include "core/text/TextTypes.h"

// Visible texts of the calls area.
namespace orvel::calls::call_texts {

// The text states a fact about the build and offers no retry, unlike serverRefused, so it goes
// stale once the build has such a client.
inline constexpr TextPair roomUnavailable{u"Звонки пока недоступны: в этой версии нет клиента медиасервера.",
                                          u"Calls aren't available yet: this version has no media server client."};
// Fits only a call that is stopped before it begins, since the text says that it didn't start.
inline constexpr TextPair insecureRoomUrl{u"Звонок не начат: адрес медиасервера не защищён.",
                                          u"The call didn't start: the media server address isn't secure."};

inline constexpr TextPair tabTitle{u"Звонки", u"Calls"};
inline constexpr TextPair newCall{u"Новый звонок", u"New call"};
// The name is written out again in toSecretary, receptionistLine and many longer texts, so a
// change here reaches only this pair.
inline constexpr TextPair receptionistName{u"Орвел", u"Orvel"};
inline constexpr TextPair receptionistTitle{u"ИИ-секретарь", u"AI receptionist"};
inline constexpr TextPair receptionistSubtitle{u"Отвечает, когда вы не можете", u"Answers when you can't"};
inline constexpr TextPair filterAll{u"Все", u"All"};
// Plural in Russian, for a list of calls; call_screen_texts::missed words a single unanswered
// call.
inline constexpr TextPair filterMissed{u"Пропущенные", u"Missed"};
// Tells where the phone button sits in a chat, so moving that button means editing both languages
// here.
inline constexpr TextPair noCalls{u"Звонков пока нет. Позвонить можно из любого чата — кнопка с трубкой вверху.",
                                  u"No calls yet. You can call from any chat — the phone button at the top."};

}  // namespace orvel::calls::call_texts

// The call screen.
namespace orvel::calls::call_screen_texts {

// Words the refusal for one particular group, while group_call_texts::onlyAdmins states the
// general rule.
inline constexpr TextPair onlyAdmins{u"Начать звонок в этой группе могут только админы",
                                     u"Only admins can start a call in this group"};
inline constexpr TextPair callFull{u"В звонке нет мест", u"The call is full"};
// Differs from removed below only in saying "this call" instead of "the call", so the two are easy
// to mix up.
inline constexpr TextPair removedStart{u"Админ удалил вас из этого звонка", u"An admin removed you from this call"};
// Asks for another try later, so it suits a refusal that can pass; a full call and a removal have
// their own texts.
inline constexpr TextPair serverRefused{u"Сервер звонков отказал. Попробуйте позже.",
                                        u"The call server refused. Please try again later."};
inline constexpr TextPair couldNotCall{u"Не удалось позвонить.", u"Couldn't place the call."};
// Names the admin as the cause, which the plain state text muted doesn't.
inline constexpr TextPair adminMuted{u"Админ группы выключил ваш микрофон",
                                     u"A group admin turned off your microphone"};
// Also tells the user the route of the media, so it is true only for a call that goes through the
// server; connecting makes no such claim.
inline constexpr TextPair connectingServer{u"Соединяем… Звук и видео — с сервером Orvel",
                                           u"Connecting… Audio and video go through the Orvel server"};
// Ends in a colon and a space, so names can be appended directly.
inline constexpr TextPair callingMembers{u"Зову: ", u"Calling: "};
inline constexpr TextPair calling{u"Вызываю…", u"Calling…"};
inline constexpr TextPair connecting{u"Соединяем…", u"Connecting…"};
inline constexpr TextPair reconnecting{u"Связь пропала — восстанавливаю…", u"Connection lost — reconnecting…"};
inline constexpr TextPair secretaryAnswering{u"Отвечает Орвел — ИИ-секретарь",
                                             u"Orvel, your AI receptionist, is answering"};
// The ending (а) covers both genders, because the Russian past tense agrees with the person; the
// English text needs no such form.
inline constexpr TextPair declined{u"Отклонил(а) звонок", u"Declined the call"};
inline constexpr TextPair missed{u"Не ответил(а)", u"No answer"};
// Same words as couldNotConnect but without the full stop, so a change of wording belongs in both.
inline constexpr TextPair failed{u"Не удалось соединиться", u"Couldn't connect"};
inline constexpr TextPair remoteEnded{u"Собеседник завершил звонок", u"The other person ended the call"};
inline constexpr TextPair removed{u"Админ удалил вас из звонка", u"An admin removed you from the call"};
// Speaks to the caller, whose message is passed on; secretaryIncoming speaks to the person called,
// who gets the report afterwards.
inline constexpr TextPair secretaryOutgoing{u"Орвел передаст ваше сообщение", u"Orvel will pass on your message"};
inline constexpr TextPair secretaryIncoming{u"Передано Орвел — пришлю, кто и зачем",
                                            u"Handed over to Orvel — I'll tell you who it was and why"};
inline constexpr TextPair ended{u"Звонок завершён", u"Call ended"};
inline constexpr TextPair group{u"группа", u"group"};
// Three Russian forms, then two English ones: 1 участник, 2 участника, 5 участников, but 1
// participant and 2 participants. The leading space separates the word from the number before it.
inline constexpr CountForms participants{u" участник", u" участника", u" участников", u" participant",
                                         u" participants"};
// Six headers cover three traits. A group call has two, with and without video, and doesn't tell
// the direction; other calls have four, by video and by incoming or not. The capitals are part of
// the texts.
inline constexpr TextPair headerGroupVideo{u"ORVEL · ГРУППОВОЙ ВИДЕОЗВОНОК", u"ORVEL · GROUP VIDEO CALL"};
inline constexpr TextPair headerGroup{u"ORVEL · ГРУППОВОЙ ЗВОНОК", u"ORVEL · GROUP CALL"};
inline constexpr TextPair headerIncomingVideo{u"ORVEL · ВХОДЯЩИЙ ВИДЕОЗВОНОК", u"ORVEL · INCOMING VIDEO CALL"};
inline constexpr TextPair headerVideo{u"ORVEL · ВИДЕОЗВОНОК", u"ORVEL · VIDEO CALL"};
inline constexpr TextPair headerIncoming{u"ORVEL · ВХОДЯЩИЙ ЗВОНОК", u"ORVEL · INCOMING CALL"};
inline constexpr TextPair headerCall{u"ORVEL · ЗВОНОК", u"ORVEL · CALL"};
inline constexpr TextPair decline{u"Отклонить", u"Decline"};
inline constexpr TextPair toSecretary{u"Орвел", u"Orvel"};
inline constexpr TextPair accept{u"Принять", u"Accept"};
inline constexpr TextPair couldNotConnect{u"Не удалось соединиться.", u"Couldn't connect."};
inline constexpr TextPair microphone{u"Микрофон", u"Microphone"};
// Names a state, unlike group_call_texts::mute, which names an action.
inline constexpr TextPair muted{u"Без звука", u"Muted"};
inline constexpr TextPair camera{u"Камера", u"Camera"};
inline constexpr TextPair speaker{u"Динамик", u"Speaker"};
inline constexpr TextPair people{u"Участники", u"Participants"};
inline constexpr TextPair end{u"Завершить", u"End"};
// Takes only the user out of the call, so it is no synonym for end or for
// group_call_texts::endForAll.
inline constexpr TextPair leave{u"Выйти", u"Leave"};
// Capitalised to stand alone, whereas group above is lower case for use within a line.
inline constexpr TextPair groupTitle{u"Группа", u"Group"};
inline constexpr TextPair contactTitle{u"Контакт", u"Contact"};
inline constexpr TextPair participant{u"Участник", u"Participant"};
inline constexpr TextPair sampleBar{u"Смена, бар", u"Shift, bar"};
inline constexpr TextPair beforeCall{u"Перед звонком", u"Before the call"};
inline constexpr TextPair beforeCallNote{u"Вчера договорились про договор и оплату пополам.",
                                         u"Yesterday you agreed on the contract and to split the payment."};
// A prefix: the spoken line follows straight after the colon and space, and the mark in brackets
// tells the reader that an AI is speaking.
inline constexpr TextPair receptionistLine{u"Орвел (ИИ): ", u"Orvel (AI): "};
inline constexpr TextPair replyHint{u"Ответьте Орвел текстом", u"Reply to Orvel by text"};
inline constexpr TextPair send{u"Отправить", u"Send"};

}  // namespace orvel::calls::call_screen_texts

// The receptionist screen.
namespace orvel::calls::secretary_screen_texts {

// Named after the place it leads back to, with the same words as call_texts::tabTitle, so both
// change together.
inline constexpr TextPair back{u"Звонки", u"Calls"};
inline constexpr TextPair title{u"ИИ-секретарь", u"AI receptionist"};
// Makes promises to the user: the AI says what it is, sends a card and keeps no voice recording. A
// change in that behaviour has to be reflected in both languages. Adjacent literals are joined
// with nothing between them, so the space at the end of the first piece is needed.
inline constexpr TextPair intro{
    u"Когда вы не берёте трубку, Орвел отвечает сам: честно говорит, что это ИИ-ассистент, спрашивает, кто и зачем, и "
    u"присылает вам карточку. Перезванивать или нет — решаете вы. Голос не записывается.",
    u"When you don't pick up, Orvel answers for you: it's upfront that it's an AI assistant, asks who's calling and "
    u"why, and sends you a card. Whether to call back is up to you. Your voice isn't recorded."};
inline constexpr TextPair whoCalled{u"Кто звонил", u"Who called"};
inline constexpr TextPair noCards{u"Пока никто. Здесь появятся сообщения, которые принял Орвел.",
                                  u"No one yet. Messages Orvel takes will show up here."};
inline constexpr TextPair whenHeading{u"Когда Орвел берёт трубку", u"When Orvel picks up"};
inline constexpr TextPair dnd{u"Не беспокоить", u"Do not disturb"};
inline constexpr TextPair dndSub{u"Телефон не звонит — сразу Орвел",
                                 u"Your phone won't ring — Orvel answers right away"};
// %1 takes the number of seconds: 20 gives "No answer after 20 s". The abbreviated unit avoids
// plural forms in both languages.
inline constexpr TextPair noAnswer{u"Не ответил за %1 с", u"No answer after %1 s"};
inline constexpr TextPair noAnswerSub{u"Звонок идёт, вы не берёте — отвечает Орвел",
                                      u"The phone rings, you don't pick up — Orvel answers"};
inline constexpr TextPair seconds{u"%1 с", u"%1 s"};
inline constexpr TextPair busy{u"Занят другим звонком", u"Busy on another call"};
inline constexpr TextPair busySub{u"Вы уже говорите — второй звонок примет Орвел",
                                  u"You're already talking — Orvel takes the second call"};
inline constexpr TextPair transcript{u"Дословный текст в карточке", u"Word-for-word text in the card"};
// Describes what the card holds while the transcript switch is off.
inline constexpr TextPair transcriptSub{u"Выключено — только суть: кто, зачем, срочно ли",
                                        u"Off — just the gist: who, why, how urgent"};
inline constexpr TextPair greeting{u"Приветствие", u"Greeting"};
// The example gives one time in two notations, 16:00 in Russian and 4 pm in English, so both have
// to change together.
inline constexpr TextPair greetingHint{
    u"Своими словами: например, «Это Анна, я на совещании до 16:00»",
    u"In your own words: for example, \"This is Anna, I'm in a meeting until 4 pm\""};
inline constexpr TextPair saveGreeting{u"Сохранить приветствие", u"Save greeting"};
inline constexpr TextPair preview{u"Так услышит звонящий", u"What the caller will hear"};
// Covers a failed read of the settings; notSaved below covers a failed write.
inline constexpr TextPair loadFailed{u"Не удалось загрузить настройки — нет связи с сервером.",
                                     u"Couldn't load settings — can't reach the server."};
inline constexpr TextPair demo{u"Показательный режим: настройки не сохраняются.", u"Demo mode: settings aren't saved."};
inline constexpr TextPair saved{u"Сохранено", u"Saved"};
inline constexpr TextPair notSaved{u"Не сохранилось — проверьте связь.", u"Not saved — check your connection."};
// The name comes last in Russian and first in English, so it has to go in through %1; joining
// strings would break one of the languages.
inline constexpr TextPair called{u"Звонил(а) %1", u"%1 called"};
inline constexpr TextPair contact{u"Контакт", u"Contact"};
// A suffix with its own separator, to follow other text; laterAction is the same word as a
// standalone label.
inline constexpr TextPair later{u" · позже", u" · later"};
inline constexpr TextPair done{u" · готово", u" · done"};
inline constexpr TextPair noMessage{u"Сообщение оставлять не стал(а)", u"Didn't leave a message"};
inline constexpr TextPair urgent{u"Срочно", u"Urgent"};
// A prefix for a value, while urgent above is complete by itself.
inline constexpr TextPair urgency{u"Срочность: ", u"Urgency: "};
// Ends in a colon and a space because a value follows; callBackAction is the form without one.
inline constexpr TextPair callBack{u"Перезвонить: ", u"Call back: "};
inline constexpr TextPair callBackAction{u"Перезвонить", u"Call back"};
inline constexpr TextPair write{u"Написать", u"Message"};
inline constexpr TextPair laterAction{u"Позже", u"Later"};

}  // namespace orvel::calls::secretary_screen_texts

// The group call bar and the participants sheet.
namespace orvel::calls::group_call_texts {

// Lower case for use within a line; youName is the capitalised form. someone and someoneName
// differ in the same way.
inline constexpr TextPair you{u"вы", u"you"};
inline constexpr TextPair someone{u"участник", u"participant"};
// Follows a list of names, hence the leading space: 3 gives " and 3 more".
inline constexpr TextPair andMore{u" и ещё %1", u" and %1 more"};
inline constexpr TextPair starting{u"Звонок начинается", u"Call starting"};
// QString::arg fills the lowest placeholder first, so the number in the call goes in before the
// total: 3 and 8 give "Call in progress · 3 of 8".
inline constexpr TextPair heading{u"Идёт звонок · %1 из %2", u"Call in progress · %1 of %2"};
inline constexpr TextPair inCall{u"Вы в звонке", u"You're in the call"};
inline constexpr TextPair join{u"Войти", u"Join"};
inline constexpr TextPair full{u"Мест нет", u"Full"};
// Ends in a full stop and a space so that more text can follow in the same label.
inline constexpr TextPair barLabel{u"В группе идёт звонок. ", u"A call is in progress in the group. "};

// Takes its two numbers in the same order as heading.
inline constexpr TextPair sheetHeading{u"В звонке: %1 из %2", u"In the call: %1 of %2"};
inline constexpr TextPair youName{u"Вы", u"You"};
inline constexpr TextPair someoneName{u"Участник", u"Participant"};
inline constexpr TextPair micOn{u"микрофон включён", u"mic on"};
inline constexpr TextPair micOff{u"без звука", u"muted"};
// Names the action on a participant; micOff describes the state and muted below reports the
// result.
inline constexpr TextPair mute{u"Выключить микрофон", u"Mute microphone"};
inline constexpr TextPair remove{u"Удалить из звонка", u"Remove from call"};
inline constexpr TextPair endForAll{u"Завершить звонок для всех", u"End call for everyone"};
inline constexpr TextPair onlyAdmins{u"Начинать звонок — только админы", u"Only admins can start calls"};
inline constexpr TextPair muted{u"Микрофон выключен", u"Microphone turned off"};
inline constexpr TextPair removed{u"Удалён из звонка", u"Removed from the call"};
inline constexpr TextPair endedForAll{u"Звонок завершён для всех", u"Call ended for everyone"};
inline constexpr TextPair saved{u"Сохранено", u"Saved"};
// Names both possible causes, so it can be shown without knowing which of them applied.
inline constexpr TextPair failed{u"Не получилось — нет прав или связи", u"Didn't work — no permission or connection"};

}  // namespace orvel::calls::group_call_texts
