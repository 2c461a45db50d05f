/*
 * Holds the chat list's wording as compile-time pairs, Russian first and English second. Code
 * passes a pair to uiText to get the string to show, as buildChatListView does for its empty
 * hints. Several sentences promise behaviour that lives in other code, so a change there may need
 * new wording here.
 */
#pragma once

#include "core/text/TextTypes.h"

// Visible texts of the chat list, its rows' actions and the delete dialog.
namespace orvel::chats::chat_list_texts {

inline constexpr TextPair title{u"Чаты", u"Chats"};
inline constexpr TextPair newChat{u"Новый чат", u"New chat"};
inline constexpr TextPair askOrvel{u"Спросить Орвел", u"Ask Orvel"};
inline constexpr TextPair search{u"Поиск", u"Search"};
inline constexpr TextPair loadFailed{u"Не удалось открыть чаты на этом компьютере.",
                                     u"Couldn't open chats on this computer."};
// Fits the outcome that ChatVisibilityNotifier::deleteChat reports with ChatPurgeError: the chat
// is already hidden when the purge gives up.
inline constexpr TextPair purgeFailed{u"Чат скрыт, но его сообщения не удалось стереть с этого компьютера.",
                                      u"The chat is hidden, but its messages could not be erased from this computer."};
inline constexpr TextPair retry{u"Повторить", u"Try again"};
inline constexpr TextPair setAside{u"Отложить файл и начать заново", u"Keep the file aside and start afresh"};
inline constexpr TextPair setAsideTitle{u"Начать с пустыми чатами?", u"Start with empty chats?"};
// Tells the user that the old file survives, so whatever carries out this choice must rename the
// file and not delete it.
inline constexpr TextPair setAsideText{
    u"Файл чатов на этом компьютере не открывается. Он останется в папке данных под другим именем, не будет "
    u"удалён, а чаты начнутся с пустого списка. Сообщения, которые ещё ждут на сервере, придут снова.",
    u"The chats file on this computer cannot be opened. It stays in the data folder under another name and is "
    u"not deleted, and the chats start with an empty list. Messages still waiting on the server arrive again."};
inline constexpr TextPair setAsideYes{u"Начать заново", u"Start afresh"};
inline constexpr TextPair setAsideFailed{u"Файл не удалось отложить: проверьте права на папку данных.",
                                         u"The file could not be moved aside: check the data folder's permissions."};
// buildChatListView picks among this text, clientsEmpty and noChats: a running search wins over
// the folder, and the clients folder over the general hint.
inline constexpr TextPair nothingFound{u"Ничего не нашли.", u"Nothing found."};
inline constexpr TextPair clientsEmpty{u"Здесь будут переписки с клиентами, когда подключите бизнес.",
                                       u"Chats with clients will appear here once you connect your business."};
inline constexpr TextPair noChats{u"Здесь пока нет чатов.", u"No chats here yet."};
inline constexpr TextPair findSomeoneText{u"Пока нет чатов — найдите человека по номеру",
                                          u"No chats yet — find someone by their phone number"};
inline constexpr TextPair findSomeone{u"Найти человека", u"Find someone"};
inline constexpr TextPair archive{u"Архив", u"Archive"};

inline constexpr TextPair pin{u"Закрепить", u"Pin"};
inline constexpr TextPair unpin{u"Открепить", u"Unpin"};
inline constexpr TextPair markRead{u"Прочитано", u"Mark as read"};
// English uses the same word as for archive, but Russian needs a different form, so the two pairs
// can't be merged.
inline constexpr TextPair toArchive{u"В архив", u"Archive"};
inline constexpr TextPair unarchive{u"Вернуть", u"Unarchive"};
inline constexpr TextPair remove{u"Удалить", u"Delete"};
// The 5 is written out in both languages and isn't tied to a constant, so a new limit means
// editing both strings.
inline constexpr TextPair pinLimit{u"Закрепить можно до 5 чатов", u"You can pin up to 5 chats"};
inline constexpr TextPair archived{u"Чат в архиве — внизу списка", u"Chat archived — it's at the bottom of the list"};
inline constexpr TextPair moveUp{u"Выше", u"Move up"};
inline constexpr TextPair moveDown{u"Ниже", u"Move down"};
inline constexpr TextPair orvelFirst{u"Orvel всегда первым", u"Orvel always comes first"};
inline constexpr TextPair orvelFirstNote{u"Его нельзя открепить или опустить", u"It can't be unpinned or moved down"};

// The opening quotation mark ends this half and deleteTitleEnd starts with the closing one: a chat
// named Anna put between them gives Delete chat “Anna”? in English.
inline constexpr TextPair deleteTitleStart{u"Удалить чат «", u"Delete chat “"};
inline constexpr TextPair deleteTitleEnd{u"»?", u"”?"};
inline constexpr TextPair deleteText{
    u"Сообщения сотрутся на этом компьютере. У собеседника переписка останется.",
    u"Messages will be erased on this computer. The other person keeps the conversation."};
inline constexpr TextPair cancel{u"Отмена", u"Cancel"};

}  // namespace orvel::chats::chat_list_texts
