/*
 * Holds the wording of the on-device AI screen, the media cache tile and the assistant voice tile,
 * with no logic of its own. A TextPair puts the Russian text first and the English second, so
 * swapping the two would show the wrong language without any compile error. Two strings of the
 * voice tile are plain pointers instead and have no second language to pick from. Everything is
 * inline constexpr, so several source files can include the header and still share one definition.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::account::tile_text {

// The on-device AI screen.
inline constexpr TextPair onDeviceTitle{u"ИИ на компьютере", u"On-device AI"};
inline constexpr TextPair settingsPlace{u"Настройки", u"Settings"};
inline constexpr TextPair onDeviceLead{
    u"Orvel понимает просьбы прямо на компьютере — быстрее и без интернета. Переписка с компьютера не уходит.",
    u"Orvel understands requests right on your computer — faster and offline. Your messages never leave it."};
inline constexpr TextPair modelSwitch{u"Модель на компьютере", u"Model on this computer"};
inline constexpr TextPair cloudSwitch{u"Если не вышло — сервер Orvel", u"If that fails — Orvel server"};
inline constexpr TextPair cloudHint{u"Иначе ответ «не получилось», без тихого ухода в сеть",
                                    u"Otherwise you'll get “didn't work”, with no silent switch to the network"};
inline constexpr TextPair wakeSwitch{u"Слово «Орвел»", u"The word “Orvel”"};
inline constexpr TextPair wakeHint{u"Скажите «Орвел, найди …» — слушаю на компьютере, звук никуда не уходит",
                                   u"Say “Orvel, find …” — I listen on this computer, audio never leaves it"};
inline constexpr TextPair wakeUnavailable{
    u"Недоступно на этом компьютере: здесь Orvel не слушает микрофон и не услышит слово",
    u"Not available on this computer: Orvel does not listen to the microphone here and will not hear the word"};
inline constexpr TextPair wakeBgSwitch{u"И когда Orvel свёрнут", u"Also when Orvel is minimized"};
inline constexpr TextPair wakeBgHint{u"Orvel слушает из трея", u"Orvel listens from the tray"};

// The media cache tile.
inline constexpr TextPair cache{u"Память и кэш", u"Storage & cache"};
inline constexpr TextPair cacheAsk{u"Очистить кэш медиа?", u"Clear media cache?"};
// Lead and tail are two halves of one sentence with the amount of space between them: the lead
// ends in a space and the tail starts with a full stop, so both have to stay as they are for the
// joined text to read well.
inline constexpr TextPair cacheLead{u"Освободится ", u"This will free up "};
inline constexpr TextPair cacheTail{u". Переписка останется, фото и файлы загрузятся снова, когда откроете.",
                                    u". Your chats stay; photos and files will download again when you open them."};
inline constexpr TextPair cancel{u"Отмена", u"Cancel"};
inline constexpr TextPair clear{u"Очистить", u"Clear"};
inline constexpr TextPair cleared{u"Кэш медиа очищен", u"Media cache cleared"};

// The assistant voice tile.
inline constexpr TextPair voice{u"Голос помощника", u"Assistant voice"};
// The labels carry no key, so a label is tied to its voice by position alone: 0 is male, 1 is
// female. Reordering them would rename the choices.
inline constexpr TextPair voiceLabels[] = {{u"Мужской", u"Male"}, {u"Женский", u"Female"}};
inline constexpr TextPair voiceHint{u"Голос компьютера, работает без интернета",
                                    u"The computer's voice, works offline"};
inline constexpr TextPair listen{u"Прослушать", u"Listen"};
// Russian in both languages.
inline constexpr const char16_t* sample = u"Здравствуйте! Я Орвел, ваш помощник. Чем помочь?";
inline constexpr const char16_t* noSynthesis = u"На этом устройстве нет русского синтеза речи";

}  // namespace orvel::account::tile_text
