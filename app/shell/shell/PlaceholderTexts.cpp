/*
 * Supplies the texts of placeholder pages as Russian and English pairs, chosen when a function is
 * called. A caller that keeps the returned string must ask again after a language change.
 */
#include "shell/shell/PlaceholderTexts.h"

#include "core/text/KeyedTexts.h"

namespace orvel::shell {

namespace {
// Keys are matched against the screen name a caller passes, so renaming a screen means renaming
// its key here. Several screens may share a title, as AssistantTab and AssistantChatScreen do.
constexpr KeyedText kTitles[] = {
    {"ChatListTab", {u"Чаты", u"Chats"}},
    {"FeedTab", {u"Лента", u"Feed"}},
    {"AssistantTab", {u"Orvel", u"Orvel"}},
    {"CallsTab", {u"Звонки", u"Calls"}},
    {"AssistantChatScreen", {u"Orvel", u"Orvel"}},
    {"CallScreen", {u"Звонок", u"Call"}},
    {"ReceptionistSettingsScreen", {u"ИИ-секретарь", u"AI receptionist"}},
    {"MemoryScreen", {u"Память Орвел", u"Orvel's memory"}},
    {"LoyaltyCardsScreen", {u"Мои карты", u"My cards"}},
    {"BookingsScreen", {u"Мои записи и брони", u"My bookings & appointments"}},
    {"BusinessVerificationScreen", {u"Бизнес", u"Business"}},
    {"CatalogScreen", {u"Каталог", u"Catalog"}},
    {"DayPlanPage", {u"Мой день", u"My day"}},
    {"HealthDiaryPage", {u"Здоровье", u"Health"}},
    {"NotesPage", {u"Заметки", u"Notes"}},
    {"TasksPage", {u"Дела", u"Tasks"}},
    {"HabitsPage", {u"Привычки", u"Habits"}},
    {"MoneyPage", {u"Деньги", u"Money"}},
};
}  // namespace

QString placeholderTitle(const QString& screen) { return keyedText(kTitles, screen); }

QString placeholderBack() { return uiText({u"Назад", u"Back"}); }

QString placeholderBody() { return uiText({u"Этот раздел появится позже", u"This section is coming later"}); }

}  // namespace orvel::shell
