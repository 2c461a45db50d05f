/*
 * Holds the interface wording as constant pairs, Russian first and English second. Several entries
 * are fragments rather than whole sentences: their leading dots, colons and spaces are part of the
 * text, because callers join them directly to names, prices or times. Trimming or rewording one
 * therefore changes the composed line as well.
 */
#pragma once

#include "core/text/TextTypes.h"

// Visible texts of the catalog search, the business verification and the plans.
namespace orvel::catalog_texts {

// Search.
inline constexpr TextPair findTitle{u"Найти мастера", u"Find a pro"};
inline constexpr TextPair back{u"Назад", u"Back"};
// Labels the chip whose key is empty, which chooseSector() reads as no sector filter.
inline constexpr TextPair allSectors{u"Все", u"All"};
// The chip label. The lower-case `onlinePlace` is a separate pair because it stands in the middle
// of a card's line.
inline constexpr TextPair online{u"Онлайн", u"Online"};
inline constexpr TextPair goldOnly{u"Только с золотой галочкой", u"Gold check mark only"};
// This and the next two label the sort chips "near", "rating" and "price". They must stay
// constexpr, since the constexpr chip table copies them.
inline constexpr TextPair nearby{u"Рядом", u"Nearby"};
inline constexpr TextPair topRated{u"По рейтингу", u"Top rated"};
inline constexpr TextPair cheapest{u"Дешевле", u"Cheapest"};
// Belongs to the "failed" phase. Trying again needs no button of its own: a chip tap starts a new
// search.
inline constexpr TextPair searchFailed{u"Не получилось загрузить, попробуйте ещё раз",
                                       u"Couldn't load, please try again"};
// Quotes the label of the online chip, so a change to `online` has to be repeated here in both
// languages.
inline constexpr TextPair nobody{u"Пока никого рядом. Попробуйте «Онлайн».", u"No one nearby yet. Try “Online”."};
// Takes the place of the card's own note when the entry is shown as an ad.
inline constexpr TextPair adNote{u"Реклама", u"Ad"};
// Set for the "gold" badge; a "checked" entry gets a mark but not this note.
inline constexpr TextPair taxVerified{u"проверен ФНС", u"verified by Tax Service"};
// Stands where the rating would be when an entry has no reviews.
inline constexpr TextPair newcomer{u"новый", u"new"};
inline constexpr TextPair onlinePlace{u"онлайн", u"online"};
// The closing space is needed, as the slot is appended directly: "next available: " and "15:00"
// give "next available: 15:00".
inline constexpr TextPair nextSlot{u"ближайшее: ", u"next available: "};
inline constexpr TextPair book{u"Записаться", u"Book"};
inline constexpr TextPair message{u"Написать", u"Message"};
inline constexpr TextPair bookingSoon{u"Запись к мастеру — в следующей сборке",
                                      u"Booking a pro is coming in the next build"};

// Verification.
inline constexpr TextPair businessTitle{u"Бизнес-аккаунт", u"Business account"};
inline constexpr TextPair profile{u"Профиль", u"Profile"};
inline constexpr TextPair intro{
    u"Самозанятые, ИП, ООО и другие законно зарегистрированные. Проверка один раз — по данным ФНС.",
    u"Self-employed, sole traders, LLCs and other registered businesses. One-time check against Tax Service data."};
inline constexpr TextPair noServer{u"Нет связи с сервером, попробуйте ещё раз",
                                   u"Can't reach the server, please try again"};
// The step number and the total are plain words in the four step headings, so adding or removing a
// step means editing each of them in both languages.
inline constexpr TextPair tinStep{u"Шаг 1 из 4 · ИНН", u"Step 1 of 4 · TIN"};
inline constexpr TextPair tin{u"ИНН", u"TIN"};
// A hint for the reader; submitInn() sends the text as given and does not count digits.
inline constexpr TextPair tinHint{u"10 или 12 цифр", u"10 or 12 digits"};
inline constexpr TextPair find{u"Найти", u"Find"};
inline constexpr TextPair searchingTax{u"Ищем в ФНС…", u"Searching the Tax Service…"};
inline constexpr TextPair orgStep{u"Шаг 2 из 4 · Выберите свою организацию", u"Step 2 of 4 · Choose your organization"};
inline constexpr TextPair organisation{u"Организация", u"Organization"};
// Spaced on both sides to sit between a name and a number, as in "Name · TIN 123".
inline constexpr TextPair tinInTitle{u" · ИНН ", u" · TIN "};
inline constexpr TextPair active{u"действует", u"active"};
inline constexpr TextPair inactive{u"не действует", u"inactive"};
// This and `source` end in a colon and a space so that a value can follow directly.
inline constexpr TextPair director{u"Руководитель: ", u"Director: "};
inline constexpr TextPair source{u"Источник: ", u"Source: "};
inline constexpr TextPair thatsMe{u"Это я", u"That's me"};
inline constexpr TextPair otherTin{u"Ввести другой ИНН", u"Enter a different TIN"};
inline constexpr TextPair personStep{u"Шаг 3 из 4 · Подтвердите, что это вы", u"Step 3 of 4 · Confirm it's you"};
// The English text is two adjacent literals that the compiler joins; the space that ends the first
// one keeps "your" and "passport" apart.
inline constexpr TextPair personSelf{
    u"Войдите через Госуслуги, Сбер ID или T-ID — сверим ваш ИНН с ФНС. Паспорт нам не нужен.",
    u"Sign in with Gosuslugi, Sber ID or T-ID — we'll match your TIN with the Tax Service. We don't need your "
    u"passport."};
// Both languages are split across literals here, and the space at the end of each first piece
// separates the words at the join.
inline constexpr TextPair personCompany{
    u"Руководитель подтверждает компанию через СберБизнес ID, T-Бизнес или электронную подпись (КЭП). Сотрудников "
    u"потом пригласит руководитель.",
    u"The director confirms the company via SberBusiness ID, T-Business or a qualified e-signature. The director can "
    u"invite employees later."};
inline constexpr TextPair confirm{u"Подтвердить", u"Confirm"};
inline constexpr TextPair checking{u"Проверяем…", u"Checking…"};
inline constexpr TextPair activityStep{u"Шаг 4 из 4 · Чем вы занимаетесь", u"Step 4 of 4 · What you do"};
inline constexpr TextPair activityHint{
    u"Виды деятельности (ОКВЭД) из ФНС — выберите основной для Orvel.",
    u"Business activities (OKVED) from the Tax Service — choose the main one for Orvel."};
inline constexpr TextPair mainActivity{u"основной", u"main"};
inline constexpr TextPair choose{u"Выбрать", u"Choose"};
inline constexpr TextPair licenceNeeded{u"Нужна лицензия", u"License required"};
inline constexpr TextPair licenceNumber{u"Номер лицензии", u"License number"};
inline constexpr TextPair licenceHint{u"как в реестре", u"as in the registry"};
inline constexpr TextPair send{u"Отправить", u"Send"};
inline constexpr TextPair moderationTitle{u"Лицензия на проверке", u"License under review"};
// The waiting time is fixed wording, not worked out from a reply.
inline constexpr TextPair moderation{
    u"Сверяем номер с реестром, обычно до суток. Мы напишем в чат.",
    u"We're checking the number against the registry, usually within a day. We'll message you in the chat."};
inline constexpr TextPair suspendedTitle{u"Профиль скрыт", u"Profile hidden"};
inline constexpr TextPair suspended{u"Статус в ФНС изменился.", u"Your status with the Tax Service has changed."};
inline constexpr TextPair pendingTitle{u"Проверка идёт", u"Verification in progress"};
inline constexpr TextPair pending{u"Мы напишем в чат, когда проверка закончится.",
                                  u"We'll message you in the chat once the check is complete."};
inline constexpr TextPair goldTitle{u"Золотая галочка", u"Gold check mark"};
inline constexpr TextPair verifiedTitle{u"Проверено", u"Verified"};
inline constexpr TextPair verified{u"Организация проверена", u"Organization verified"};

// Plans.
inline constexpr TextPair freePlan{u" · бесплатно", u" · free"};
// Used for a negative monthly price, which planTitle() treats as a price set by contract.
inline constexpr TextPair customPlan{u" · по договору", u" · custom pricing"};
// Has no dot, unlike the two above, because it follows a price and not the name: "Pro · ₽1,490 a
// month".
inline constexpr TextPair perMonth{u" в месяц", u" a month"};
// Shown as the note of a plan whose key equals the offer's recommended key.
inline constexpr TextPair recommended{u"советуем", u"recommended"};
inline constexpr TextPair subscribe{u"Подключить", u"Subscribe"};
inline constexpr TextPair checkoutSoon{u"Оплата подписки появится после подключения кассы Orvel",
                                       u"Subscription payments will be available once Orvel checkout is connected"};

}  // namespace orvel::catalog_texts
