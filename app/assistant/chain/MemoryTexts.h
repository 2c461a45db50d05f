/*
 * Holds the fixed replies to memory commands as pairs of Russian and English text. Some are whole
 * answers, and others are heads and tails that enclose a listed or remembered text, so their
 * spaces, line breaks and quotation marks count.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::assistant::texts {

inline constexpr TextPair memoryNothingYet{u"Пока ничего. Скажите «Запомни, что…» — и я буду учитывать.",
                                           u"Nothing yet. Say “Remember that…” and I'll take it into account."};
// The line break ends the heading, and memoryListTail begins with one, so the entries between them
// stand on lines of their own.
inline constexpr TextPair memoryListHead{u"Вот что я помню:\n", u"Here's what I remember:\n"};
inline constexpr TextPair memoryListTail{u"\nИзменить или стереть — Настройки → «Что Орвел обо мне знает».",
                                         u"\nTo edit or erase — Settings → “What Orvel knows about me”."};
inline constexpr TextPair memoryErased{
    u"Стёр всё, что помнил о вас. На сервере эти записи не хранятся.",
    u"I've erased everything I remembered about you. These notes aren't stored on the "
    u"server."};
inline constexpr TextPair memoryNothingAbout{u"Про это у меня ничего не записано.",
                                             u"I don't have anything saved about that."};
inline constexpr TextPair memoryForgot{u"Забыл: ", u"Forgot: "};
// Opens the quotation mark that rememberedTail closes, in both languages, so the two belong
// together around the stored text.
inline constexpr TextPair rememberedHead{u"Запомнил: «", u"Remembered: “"};
inline constexpr TextPair rememberedTail{u"». Чтобы стереть, скажите «Забудь, что…».",
                                         u"”. To erase it, say “Forget that…”."};
inline constexpr TextPair wontRememberHead{u"Не запомню: ", u"I won't remember that: "};
inline constexpr TextPair memoryUnavailable{
    u"Память сейчас недоступна: системное хранилище паролей заблокировано или не запущено.",
    u"Memory is unavailable right now: the system password store is locked or not running."};

}  // namespace orvel::assistant::texts
