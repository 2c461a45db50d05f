/*
 * Holds the feed's visible strings as compile-time pairs, Russian first and English second. The
 * feed models pass a pair to `uiText` at the moment a text is read, so no model stores a
 * translated label. As inline constexpr values they can be included by several source files
 * without clashing definitions.
 */
#pragma once

#include "core/text/TextTypes.h"

// Visible texts of the feed.
namespace orvel::feed_texts {

inline constexpr TextPair title{u"Лента", u"Feed"};
inline constexpr TextPair someone{u"Человек из Orvel", u"Someone on Orvel"};
inline constexpr TextPair search{u"Поиск", u"Search"};
inline constexpr TextPair stories{u"Истории", u"Stories"};
inline constexpr TextPair you{u"Вы", u"You"};
// The trailing space belongs to the text, since the name is appended directly: "Story: " and "You"
// give "Story: You".
inline constexpr TextPair storyPrefix{u"История: ", u"Story: "};
// This pair and the next two label the segments of the sample face, in this order.
inline constexpr TextPair following{u"Подписки", u"Following"};
inline constexpr TextPair forYou{u"Рекомендации", u"For you"};
inline constexpr TextPair nearby{u"Рядом", u"Nearby"};
inline constexpr TextPair caughtUp{u"Вы всё посмотрели", u"You're all caught up"};
inline constexpr TextPair caughtUpMore{u"Новое появится, когда друзья что-то опубликуют.",
                                       u"New posts will appear when friends share something."};
inline constexpr TextPair recommendations{u"Рекомендации появятся, когда подпишетесь на пару бизнесов.",
                                          u"Recommendations will appear once you follow a couple of businesses."};
inline constexpr TextPair location{u"Разрешите геопозицию — покажем мастеров и места рядом.",
                                   u"Allow location access — we'll show pros and places nearby."};
// The label names what a tap will do, not the current state: a sample post that is already liked
// carries `unlike`.
inline constexpr TextPair like{u"Нравится", u"Like"};
inline constexpr TextPair unlike{u"Убрать отметку «нравится»", u"Unlike"};
inline constexpr TextPair whatsNew{u"Что нового?", u"What's new?"};
inline constexpr TextPair followByPhone{u"Подписаться по номеру", u"Follow by phone number"};
inline constexpr TextPair loadFailed{u"Не удалось загрузить ленту. Потяните вниз, чтобы повторить.",
                                     u"Couldn't load the feed. Pull down to retry."};
inline constexpr TextPair empty{u"Пока пусто. Опубликуйте первый пост — его увидят ваши контакты и подписчики.",
                                u"Nothing here yet. Share your first post — your contacts and followers will see it."};
inline constexpr TextPair showMore{u"Показать ещё", u"Show more"};
inline constexpr TextPair deletePost{u"Удалить пост", u"Delete post"};
// Ends in a space like `storyPrefix`, so that text can follow it directly. The Russian form needs
// a colon, the English one reads on as a sentence.
inline constexpr TextPair youFollow{u"Вы подписались: ", u"You follow "};
inline constexpr TextPair posted{u"Опубликовано", u"Posted"};
inline constexpr TextPair photo{u"Фото", u"Photo"};
inline constexpr TextPair publish{u"Опубликовать", u"Post"};
// The 10 is spelled out in both languages, so a change of `kMaxPostPhotos` has to be repeated
// here.
inline constexpr TextPair tooManyPhotos{u"Не больше 10 фото в посте", u"Up to 10 photos per post"};
inline constexpr TextPair comments{u"Комментарии", u"Comments"};
inline constexpr TextPair noComments{u"Комментариев пока нет", u"No comments yet"};
inline constexpr TextPair writeComment{u"Написать комментарий", u"Write a comment"};
// A reply of the feed service that could not be read.
inline constexpr TextPair unreadable{u"Сервер ответил непонятно. Попробуйте позже.",
                                     u"The server's answer couldn't be read. Please try again later."};

}  // namespace orvel::feed_texts
