/*
 * Stores the visible texts of voice input as compile-time pairs, Russian first and English second.
 * The strip's code picks from the first group by error code, phase and button, and resolves the
 * pair through uiText when it builds its content. Both halves of a pair have to keep the same
 * meaning.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::assistant::voice_texts {

// The voice strip.
inline constexpr TextPair sayWhatToDo{u"Скажите, что сделать: «Орвел, найди …»",
                                      u"Tell me what to do: “Orvel, find …”"};
inline constexpr TextPair didNotCatch{u"Не расслышал. Скажите ещё раз.",
                                      u"Sorry, I didn't catch that. Please say it again."};
inline constexpr TextPair microphoneNeeded{u"Нужен доступ к микрофону.", u"Microphone access is needed."};
// The strip's text for each error code other than empty, no_match and no_permission.
inline constexpr TextPair typeInstead{u"Голосом здесь не получится — напишите.",
                                      u"Voice won't work here — please type instead."};
// Fills the strip during cue and listening until there is heard text.
inline constexpr TextPair listening{u"Слушаю…", u"Listening…"};
// Caption of the strip's typeInstead button.
inline constexpr TextPair type{u"Написать", u"Type"};
inline constexpr TextPair cancel{u"Отмена", u"Cancel"};

// Voice input of the assistant chat.
inline constexpr TextPair voiceOnPhone{u"Голосом — в приложении на телефоне. Здесь напишите словами.",
                                       u"Voice works in the phone app. Here, please type instead."};
// Quotes the names of a setting and its section, so renaming either of them means editing both
// languages here.
inline constexpr TextPair noOfflineRecognition{
    u"На этом телефоне нет распознавания речи без интернета. Включите «сервер Orvel» в «ИИ на телефоне» или напишите.",
    u"This phone can't recognize speech offline. Turn on “Orvel server” in “AI on phone”, or type instead."};
inline constexpr TextPair allowMicrophone{u"Нужен доступ к микрофону — разрешите его в настройках телефона.",
                                          u"Microphone access is needed — allow it in your phone settings."};

// The listening sheet.
inline constexpr TextPair noMicrophoneAccess{u"Нет доступа к микрофону.", u"No microphone access."};
inline constexpr TextPair noConnection{u"Нет связи для распознавания.", u"No connection for speech recognition."};
inline constexpr TextPair recognitionUnavailable{u"Распознавание сейчас недоступно.",
                                                 u"Speech recognition isn't available right now."};
inline constexpr TextPair done{u"Готово", u"Done"};

}  // namespace orvel::assistant::voice_texts
