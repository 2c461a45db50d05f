/*
 * Holds the wording of the memory screen, the settings row and the edit dialog, each text as a
 * Russian and English pair. The view models hand these pairs to uiText when QML asks for its
 * texts, so the language is chosen at that moment and not here.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::assistant::texts {

// The settings row and its dialog.
inline constexpr TextPair clearMemory{u"Очистить память Орвел", u"Clear Orvel memory"};
inline constexpr TextPair clearMemoryQuestion{u"Очистить память Орвел?", u"Clear Orvel memory?"};
inline constexpr TextPair clearMemoryBody{
    u"Орвел забудет всё, что вы просили запомнить. Отменить нельзя.",
    u"Orvel will forget everything you asked it to remember. This cannot be undone."};
inline constexpr TextPair memoryCleared{u"Память Орвел очищена", u"Orvel memory cleared"};
// Used by both the memory screen and the edit dialog, so a change shows in both.
inline constexpr TextPair cancelLabel{u"Отмена", u"Cancel"};
inline constexpr TextPair eraseLabel{u"Стереть", u"Erase"};

// The memory screen.
inline constexpr TextPair memoryTitle{u"Что Орвел обо мне знает", u"What Orvel knows about me"};
inline constexpr TextPair memoryBack{u"Настройки", u"Settings"};
// The last sentence sums up what memoryRefusalReason turns down; a change to those rules may call
// for new wording here.
inline constexpr TextPair memoryExplain{
    u"Скажите помощнику «Запомни, что…» или поправьте его: «Нет, надо так…». Записи хранятся только на этом "
    u"телефоне. Пароли, коды и правила, отключающие защиту, не запоминаются.",
    u"Tell the assistant “Remember that…” or correct it: “No, do it like this…”. Notes are stored only on this "
    u"phone. Passwords, codes and rules that turn off protection are never remembered."};
inline constexpr TextPair rememberAndUse{u"Запоминать и учитывать", u"Remember and use"};
inline constexpr TextPair memoryOffSubtitle{u"Выключено: записи не пополняются и не используются",
                                            u"Off: nothing new is saved or used"};
inline constexpr TextPair nothingRemembered{u"Пока ничего не запомнено.", u"Nothing remembered yet."};
// The kind names are in lower case and short because they form the subtitle under a record's text.
inline constexpr TextPair kindFact{u"факт", u"fact"};
inline constexpr TextPair kindPreference{u"вкусы", u"preferences"};
inline constexpr TextPair kindRule{u"как отвечать", u"how to reply"};
// Starts with its own separator, since it is appended straight to the kind: "fact" becomes "fact ·
// always applied".
inline constexpr TextPair alwaysApplied{u" · всегда учитываю", u" · always applied"};
// The screen has its own wording for erasing everything, apart from the settings row's "clear"
// texts above; both sets go out in the same map.
inline constexpr TextPair forgetEverything{u"Забыть всё", u"Forget everything"};
inline constexpr TextPair forgetQuestion{u"Забыть всё?", u"Forget everything?"};
inline constexpr TextPair forgetBody{u"Все записи будут стёрты с этого телефона. Вернуть их нельзя.",
                                     u"All notes will be erased from this phone. This can't be undone."};

// The edit dialog.
inline constexpr TextPair editNote{u"Изменить запись", u"Edit note"};
inline constexpr TextPair saveLabel{u"Сохранить", u"Save"};
// The space after the colon is needed, because the reason is appended directly.
inline constexpr TextPair wontSave{u"Не сохраню: ", u"Won't save: "};

}  // namespace orvel::assistant::texts
