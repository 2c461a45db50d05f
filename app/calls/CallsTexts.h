#pragma once

#include "core/text/TextTypes.h"

// Visible texts of the calls area.
namespace orvel::call_texts {

inline constexpr TextPair roomUnavailable{
    u"Звонки пока недоступны: в этой версии нет клиента медиасервера.",
    u"Calls aren't available yet: this version has no media server client."};
inline constexpr TextPair insecureRoomUrl{u"Звонок не начат: адрес медиасервера не защищён.",
                                          u"The call didn't start: the media server address isn't secure."};

inline constexpr TextPair tabTitle{u"Звонки", u"Calls"};
inline constexpr TextPair newCall{u"Новый звонок", u"New call"};
inline constexpr TextPair receptionistName{u"Орвел", u"Orvel"};
inline constexpr TextPair receptionistTitle{u"ИИ-секретарь", u"AI receptionist"};
inline constexpr TextPair receptionistSubtitle{u"Отвечает, когда вы не можете", u"Answers when you can't"};
inline constexpr TextPair filterAll{u"Все", u"All"};
inline constexpr TextPair filterMissed{u"Пропущенные", u"Missed"};
inline constexpr TextPair noCalls{
    u"Звонков пока нет. Позвонить можно из любого чата — кнопка с трубкой вверху.",
    u"No calls yet. You can call from any chat — the phone button at the top."};

}  // namespace orvel::call_texts
