/*
 * Russian and English wordings for the urgency labels and the pieces of a call card. The section
 * pieces start with a line break, so each one appended to a card opens its own line without a
 * separator.
 */
#pragma once

#include "core/text/TextTypes.h"

// Visible texts of the receptionist.
namespace orvel::calls::secretary_texts {

inline constexpr TextPair urgent{u"срочно", u"urgent"};
inline constexpr TextPair notUrgent{u"не срочно", u"not urgent"};
inline constexpr TextPair urgencyUnsaid{u"срочность не сказал(а)", u"didn't say how urgent"};
// Both languages carry %1, the spot for the inserted text; a reworded pair has to keep it in each.
inline constexpr TextPair cardCalled{u"Звонил(а) %1", u"%1 called"};
inline constexpr TextPair cardCall{u"Звонок", u"Call"};
inline constexpr TextPair cardFirstLine{u"📞 Орвел, ИИ-секретарь: %1.", u"📞 Orvel, AI receptionist: %1."};
inline constexpr TextPair cardTopic{u"\nВопрос: ", u"\nTopic: "};
inline constexpr TextPair cardUrgency{u"\nСрочность: ", u"\nUrgency: "};
inline constexpr TextPair cardCallback{u"\nПерезвонить: ", u"\nCall back: "};
inline constexpr TextPair cardNoMessage{u"\nСообщение оставлять не стал(а).", u"\nDidn't leave a message."};

}  // namespace orvel::calls::secretary_texts
