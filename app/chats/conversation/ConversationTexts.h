/*
 * Holds the conversation's wording as compile-time constants, each with the Russian text first and
 * the English second. Code passes a constant to uiText or to AppStrings, which return the text to
 * show. Some entries are whole sentences, while others are fragments that code in
 * ComposerFiles.cpp joins with counts, dates or file names. The spaces and dots at the ends of
 * those fragments are therefore part of the result and must survive any rewording.
 */
#pragma once

#include "core/text/TextTypes.h"

// Visible texts of the conversation screen, its composer and its sheets.
namespace orvel::chats::conversation_texts {

// Header.
inline constexpr TextPair assistantSubtitle{u"помощник", u"assistant"};
inline constexpr TextPair groupSubtitle{u"группа", u"group"};
inline constexpr TextPair onlineSubtitle{u"в сети", u"online"};
// The Russian verb carries both gender endings, so one text fits any person.
inline constexpr TextPair lastSeenRecently{u"был(а) недавно", u"last seen recently"};
inline constexpr TextPair searchInChat{u"Поиск по чату", u"Search in chat"};
inline constexpr TextPair askOrvel{u"Спросить Орвел", u"Ask Orvel"};
inline constexpr TextPair call{u"Позвонить", u"Call"};
inline constexpr TextPair videoCall{u"Видеозвонок", u"Video call"};
inline constexpr TextPair block{u"Заблокировать", u"Block"};
inline constexpr TextPair unblock{u"Разблокировать", u"Unblock"};
inline constexpr TextPair back{u"Назад", u"Back"};

// Body.
inline constexpr TextPair writeFirst{u"Напишите первое сообщение", u"Write the first message"};
inline constexpr TextPair openFailed{u"Не удалось открыть переписку.", u"Couldn't open the conversation."};
inline constexpr TextPair messageTooLong{u"Сообщение слишком длинное.", u"The message is too long."};
inline constexpr TextPair sendFailed{u"Сообщение не отправлено.", u"The message wasn't sent."};
// Stands in for the quoted body in a reply when the answered message has none to show.
inline constexpr TextPair attachmentWord{u"Вложение", u"Attachment"};
inline constexpr TextPair unreadDivider{u"Непрочитанные", u"Unread"};
inline constexpr TextPair participant{u"Участник", u"Participant"};
inline constexpr TextPair jumpToLatest{u"К последним сообщениям", u"Jump to latest messages"};

// Composer.
inline constexpr TextPair messageHint{u"Сообщение", u"Message"};
inline constexpr TextPair send{u"Отправить", u"Send"};
inline constexpr TextPair speak{u"Сказать голосом", u"Speak"};
// The noun; replyAction is the verb. English uses one word for both but Russian doesn't, so the
// two can't be merged.
inline constexpr TextPair reply{u"Ответ", u"Reply"};
inline constexpr TextPair cancelReply{u"Отменить ответ", u"Cancel reply"};
inline constexpr TextPair replyAction{u"Ответить", u"Reply"};
inline constexpr TextPair emojiWord{u"Эмодзи", u"Emoji"};
// Shown by attachFiles when no list of paths comes back. The shortcut it names leads to the
// clipboard route, which needs no picker.
inline constexpr TextPair noFilePicker{u"Выбора файлов в этой версии нет — вставьте файл в сообщение: Ctrl+V",
                                       u"Picking files is not in this edition — paste a file into the message: Ctrl+V"};
inline constexpr TextPair noEmojiPanel{u"Панели эмодзи в этой версии нет — вставьте эмодзи из системы",
                                       u"The emoji panel is not in this edition — insert emoji from your system"};
inline constexpr TextPair copyText{u"Копировать текст", u"Copy text"};
inline constexpr TextPair textCopied{u"Текст скопирован", u"Text copied"};
inline constexpr TextPair cut{u"Вырезать", u"Cut"};
inline constexpr TextPair copy{u"Копировать", u"Copy"};
inline constexpr TextPair paste{u"Вставить", u"Paste"};
inline constexpr TextPair selectAll{u"Выделить всё", u"Select all"};

// Files.
inline constexpr TextPair downloadsFolder{u"Загрузки", u"Downloads"};
// Also used in the middle of the sending notice, where the code lower-cases it.
inline constexpr TextPair onePhoto{u"Фото", u"Photo"};
inline constexpr TextPair oneFile{u"Файл", u"File"};
// The trailing space separates the word from the date that follows.
inline constexpr TextPair screenshotPrefix{u"Снимок ", u"Screenshot "};
// The dot belongs to the file name: only a bare extension is added, giving "Image.gif".
inline constexpr TextPair imagePrefix{u"Картинка.", u"Image."};
// Followed by the lower-cased count and an ellipsis, as in "Sending file…"; sendingNow is complete
// by itself.
inline constexpr TextPair sendingPrefix{u"Отправляю ", u"Sending "};
inline constexpr TextPair sendingNow{u"Отправляю…", u"Sending…"};
// The names of the failed files follow, joined with "; ".
inline constexpr TextPair notSentPrefix{u"Не отправлено: ", u"Not sent: "};
inline constexpr TextPair gotIt{u"Понятно", u"Got it"};
inline constexpr TextPair remove{u"Убрать", u"Remove"};
inline constexpr TextPair uncompressed{u"Без сжатия (как файл)", u"Uncompressed (as a file)"};
inline constexpr TextPair uncompressedOn{u"Оригинал, полное качество", u"Original, full quality"};
inline constexpr TextPair uncompressedOff{u"Фото сожмём — уйдёт быстрее",
                                          u"We'll compress the photo so it sends faster"};
inline constexpr TextPair caption{u"Подпись", u"Caption"};
// Shown in place of an upload when the trimmed caption is over the composer's limit.
inline constexpr TextPair captionTooLong{u"Подпись слишком длинная.", u"The caption is too long."};
// Three Russian forms come first, then the English singular and plural. The Russian noun doesn't
// decline, so its forms are equal. The leading space separates the word from the number, as in "3
// photos".
inline constexpr CountForms photoCount{u" фото", u" фото", u" фото", u" photo", u" photos"};

// Forwarding and translation.
inline constexpr TextPair forwardTitle{u"Переслать в чат", u"Forward to chat"};
inline constexpr TextPair noOtherChats{u"Других чатов пока нет", u"No other chats yet"};
inline constexpr TextPair translate{u"Перевести", u"Translate"};
inline constexpr TextPair showOriginal{u"Показать оригинал", u"Show original"};
// The three translation notices name different causes: the AI is switched off, it is on without a
// model, or the model ran and failed. Only the first two send the user to the settings.
inline constexpr TextPair translationOff{
    u"Перевод делает ИИ на компьютере — включите его: Настройки → ИИ на компьютере.",
    u"Translation is done by the on-device AI — turn it on: Settings → On-device AI."};
// Adjacent literals are joined without a separator, so the space ending the first piece in each
// language is needed.
inline constexpr TextPair translationNoModel{
    u"Переводить пока нечем: ИИ на компьютере включён, но модель не загружена. Модель добавляется в "
    u"Настройки → ИИ на компьютере.",
    u"Nothing can translate yet: on-device AI is on, but no model is loaded. A model is added in Settings → "
    u"On-device AI."};
inline constexpr TextPair translationFailed{u"Модель на компьютере не смогла перевести это сообщение.",
                                            u"The on-device model couldn't translate this message."};

}  // namespace orvel::chats::conversation_texts
