/*
 * Keeps the wording of the organiser pages as compile-time pairs, Russian first and English
 * second. The page models pass a pair to uiText() when they build their strings, so nothing here
 * depends on the current language. Some pairs are whole sentences, while others are fragments
 * joined to a number or a name, and the spaces at their ends are part of the text. Several serve
 * more than one place, so new wording has to fit them all.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::organiser::texts {

// The host, its failure page and the entry dialog.
inline constexpr TextPair myDay{u"Мой день", u"My day"};
inline constexpr TextPair back{u"Назад", u"Back"};
inline constexpr TextPair loadFailedHeading{u"Не удалось открыть записи", u"Couldn't open your notes"};
// Tells the user that the records were left alone, so whatever runs after a failed load must not
// overwrite them.
inline constexpr TextPair loadFailedBody{
    u"Записи на месте, я их не трогал. Попробуйте ещё раз или перезапустите приложение.",
    u"Your notes are safe, I didn't touch them. Try again or restart the app."};
inline constexpr TextPair retry{u"Повторить", u"Retry"};
inline constexpr TextPair cancel{u"Отмена", u"Cancel"};
inline constexpr TextPair save{u"Сохранить", u"Save"};
// Labels the button for medicines as well as the one for payments, so it names neither.
inline constexpr TextPair add{u"Добавить", u"Add"};

// Day page.
inline constexpr TextPair profile{u"Профиль", u"Profile"};
inline constexpr TextPair dayHint{u"Скажите Орвел: «запиши вокал в 16:20» — дело появится здесь.",
                                  u"Tell Orvel: “add singing practice at 4:20 pm” — the task will appear here."};
inline constexpr TextPair addPlan{u"Добавить дело", u"Add a task"};
// Also the title of the health page, just as habits, money and notes are the titles of theirs.
inline constexpr TextPair health{u"Здоровье", u"Health"};
inline constexpr TextPair tasksAndDeadlines{u"Дела и сроки", u"Tasks & deadlines"};
inline constexpr TextPair habits{u"Привычки", u"Habits"};
inline constexpr TextPair money{u"Деньги", u"Money"};
inline constexpr TextPair notes{u"Заметки", u"Notes"};
// A state, while markTaken is an action. Russian uses two different words, but the English texts
// differ only in the capital letter, so the pairs should not be merged.
inline constexpr TextPair doseTaken{u"принято", u"taken"};
inline constexpr TextPair markTaken{u"Принял", u"Taken"};
inline constexpr TextPair newPlanTitle{u"Новое дело", u"New task"};
inline constexpr TextPair planWhat{u"Что", u"What"};
inline constexpr TextPair planWhen{u"Во сколько (ЧЧ:ММ)", u"At what time (HH:MM)"};
inline constexpr TextPair planWhere{u"Где (необязательно)", u"Where (optional)"};

// Notes page.
inline constexpr TextPair notesSearchHint{u"Что я записывал про…", u"What did I write about…"};
inline constexpr TextPair addNote{u"Записать", u"Add note"};
// Appears for a search without results. When the search box is empty, notesHint takes its place.
inline constexpr TextPair nothingFound{u"Ничего не нашёл.", u"Nothing found."};
inline constexpr TextPair notesHint{u"Скажите Орвел: «запиши: код домофона 45К». ",
                                    u"Tell Orvel: “note: door code 45K”. "};
inline constexpr TextPair noteTitle{u"Заметка", u"Note"};
// The note dialog has this one label, which matches the single field that addNote() reads.
inline constexpr TextPair noteText{u"Текст", u"Text"};

// Health page.
inline constexpr TextPair healthDiary{u"Дневник здоровья", u"Health diary"};
// This is the text the user agrees to. What it says about storage, sending and doses has to stay
// true in the code, so a change in either calls for a look at the other.
inline constexpr TextPair consentBody{
    u"Лекарства, еда и вес — данные о здоровье. Храню их только на этом телефоне. На сервер — лишь если вы отдельно "
    u"разрешите. Диагнозы не ставлю, дозы не меняю.",
    u"Medications, food and weight are health data. I keep them only on this phone and send them to the server only if "
    u"you allow it separately. I don't diagnose and don't change doses."};
inline constexpr TextPair agree{u"Согласен", u"I agree"};
inline constexpr TextPair foodToday{u"Питание сегодня", u"Today's food"};
// This and kcal follow a figure, hence the leading space: 450 with kcal gives "450 kcal".
inline constexpr TextPair kcalGoal{u" ккал норма", u" kcal goal"};
inline constexpr TextPair kcal{u" ккал", u" kcal"};
inline constexpr TextPair logFood{u"Записать еду", u"Log food"};
inline constexpr TextPair dishHint{u"Посчитать блюдо: «грудка 100 г, помидор, огурец — сколько калорий?»",
                                   u"Count a dish: “chicken breast 100 g, tomato, cucumber — how many calories?”"};
inline constexpr TextPair medications{u"Лекарства", u"Medications"};
inline constexpr TextPair noMedications{u"Пока пусто. Скажите: «витамин D в 9 утра во время завтрака».",
                                        u"Nothing yet. Say: “vitamin D at 9 am with breakfast”."};
// Ends a medicine line that may or may not already contain a rule, so it brings its own separator.
inline constexpr TextPair takenSuffix{u" · принято", u" · taken"};
// The 20 minutes are plain text in both languages and follow no constant. They need editing by
// hand if the reminder's timing changes.
inline constexpr TextPair medsHint{
    u"Напомню и через 20 минут спрошу: «Приняли?». Менять дозу может только врач.",
    u"I'll remind you and ask “Taken?” 20 minutes later. Only a doctor can change the dose."};
// Used twice on the health page, as the weight section's heading and as the title of its dialog.
inline constexpr TextPair weight{u"Вес", u"Weight"};
inline constexpr TextPair logWeight{u"Записать вес", u"Log weight"};
// Added only when a weight is recorded; otherwise the whole figure is empty and no lone unit
// appears.
inline constexpr TextPair kg{u" кг", u" kg"};
inline constexpr TextPair noEntries{u"Записей нет.", u"No entries."};
inline constexpr TextPair revoke{u"Удалить дневник здоровья", u"Delete health diary"};
// Names the kinds of record that are lost, so it has to match what deleteHealthDiary() removes.
inline constexpr TextPair revokeQuestion{
    u"Удалить дневник здоровья? Лекарства, приёмы, еда и вес удалятся без возврата.",
    u"Delete the health diary? Its medicines, doses, meals and weights will be gone for good."};
inline constexpr TextPair revokeKeep{u"Оставить", u"Keep"};
inline constexpr TextPair revokeYes{u"Удалить", u"Delete"};
inline constexpr TextPair mealDialog{u"Что съели", u"What did you eat"};
inline constexpr TextPair dish{u"Блюдо", u"Dish"};
// A field label that stands alone, unlike kcal, which is a suffix with a leading space.
inline constexpr TextPair kcalLabel{u"Ккал", u"Kcal"};
inline constexpr TextPair medDialog{u"Лекарство", u"Medication"};
inline constexpr TextPair medName{u"Название", u"Name"};
// The dose may be left empty: addMedicine() does not insist on it, and the medicine's line then
// omits it.
inline constexpr TextPair medDose{u"Доза (как назначил врач)", u"Dose (as prescribed by your doctor)"};
inline constexpr TextPair medTime{u"Время (ЧЧ:ММ)", u"Time (HH:MM)"};
inline constexpr TextPair kilograms{u"Килограммы", u"Kilograms"};

// Tasks page.
inline constexpr TextPair toSortOut{u"Решить", u"To sort out"};
inline constexpr TextPair tasks{u"Дела", u"Tasks"};
inline constexpr TextPair allDone{u"Всё сделано. Скажите: «надо сдать реферат до пятницы».",
                                  u"All done. Say: “I need to hand in my essay by Friday”."};
// Has a space at both ends because it is worded to stand between two pieces of text.
inline constexpr TextPair dueSeparator{u" · до ", u" · due "};
inline constexpr TextPair deadlines{u"Сроки и даты", u"Deadlines & dates"};
inline constexpr TextPair addDeadline{u"Добавить срок", u"Add a deadline"};
inline constexpr TextPair noDeadlines{
    u"Паспорт, ОСАГО, техосмотр, прививки, дни рождения — напомню заранее.",
    u"Passport, car insurance, inspection, vaccinations, birthdays — I'll remind you in advance."};
inline constexpr TextPair taskDialog{u"Дело", u"Task"};
inline constexpr TextPair taskWhat{u"Что сделать", u"What to do"};
// Asks for day and month alone, while deadlineDate asks for the year as well.
inline constexpr TextPair taskDue{u"Срок (ДД.ММ, необязательно)", u"Due (DD.MM, optional)"};
inline constexpr TextPair deadlineDialog{u"Срок", u"Deadline"};
inline constexpr TextPair deadlineWhat{u"Что (ОСАГО, паспорт, ДР Лены)",
                                       u"What (car insurance, passport, Lena's birthday)"};
inline constexpr TextPair deadlineDate{u"Дата (ДД.ММ.ГГГГ)", u"Date (DD.MM.YYYY)"};

// Habits page.
inline constexpr TextPair daysInARow{u" дн. подряд", u" days in a row"};
// Comes before the goal and its unit, so here the space is at the end.
inline constexpr TextPair of{u"из ", u"of "};
inline constexpr TextPair habitsHint{
    u"Голосом: «выпил стакан воды», «спал 7 часов», «прошёл 9 тысяч шагов». Цели — общие ориентиры, не назначения.",
    u"By voice: “drank a glass of water”, “slept 7 hours”, “walked 9,000 steps”. Goals are general guidelines, not "
    u"prescriptions."};

// Money page.
inline constexpr TextPair monthlySpending{u"Расходы за месяц", u"Monthly spending"};
inline constexpr TextPair logExpense{u"Записать расход", u"Log an expense"};
inline constexpr TextPair budget{u"Бюджет", u"Budget"};
inline constexpr TextPair payments{u"Платежи и подписки", u"Payments & subscriptions"};
inline constexpr TextPair noPayments{
    u"Скажите: «каждое 14-е напоминай оплатить интернет, 600 рублей».",
    u"Say: “remind me to pay for the internet on the 14th of every month, 600 rubles”."};
inline constexpr TextPair neverPays{u"Орвел напоминает, но сам не платит.",
                                    u"Orvel reminds you but never pays by itself."};
inline constexpr TextPair expenseDialog{u"Расход", u"Expense"};
inline constexpr TextPair expenseWhat{u"На что", u"What for"};
// The currency is in the label, so the field needs just the number. The expense and budget dialogs
// share it.
inline constexpr TextPair amount{u"Сумма, ₽", u"Amount, ₽"};
inline constexpr TextPair budgetDialog{u"Бюджет на месяц", u"Monthly budget"};
inline constexpr TextPair paymentDialog{u"Платёж", u"Payment"};
inline constexpr TextPair paymentWhat{u"Что (интернет, кружок)", u"What (internet, kids' club)"};
inline constexpr TextPair paymentDay{u"Какого числа", u"Day of the month"};
// Left empty, the amount is stored as 0, and the payment's line then shows no sum.
inline constexpr TextPair paymentAmount{u"Сумма, ₽ (необязательно)", u"Amount, ₽ (optional)"};

// Why an entry dialog stays open: a field that does not read at all.
inline constexpr TextPair unreadableKcal{u"Калории напишите числом, например 450.",
                                         u"Write the calories as a number, for example 450."};
// The examples use each language's own decimal mark. Both forms are read in either language,
// because the comma is turned into a dot first.
inline constexpr TextPair unreadableWeight{u"Вес напишите числом в килограммах, например 72,5.",
                                           u"Write the weight as a number of kilograms, for example 72.5."};
// Shared by the expense, budget and payment dialogs, so it speaks of an amount in general.
inline constexpr TextPair unreadableAmount{u"Сумму напишите числом, например 1500.",
                                           u"Write the amount as a number, for example 1500."};
// Answers a text that is not a whole number, such as "5.5". A number like 45 does read and is
// judged later, by the change itself.
inline constexpr TextPair unreadableDay{u"Число месяца напишите цифрами от 1 до 31, например 5.",
                                        u"Write the day of the month in digits from 1 to 31, for example 5."};
inline constexpr TextPair unreadableDate{u"Дату напишите как ДД.ММ, например 05.03.",
                                         u"Write the date as DD.MM, for example 05.03."};
// Given for a medicine's time when isClockTime() rejects the field, so the example has to be in a
// form that function accepts.
inline constexpr TextPair unreadableTime{u"Время напишите как ЧЧ:ММ, например 09:00.",
                                         u"Write the time as HH:MM, for example 09:00."};
// The dish is checked before the calories, so this sentence comes first when both fields are
// wrong.
inline constexpr TextPair missingDish{u"Напишите, что вы съели.", u"Write what you ate."};
// Used when a medicine has no name, though its wording is general enough for other entries.
inline constexpr TextPair missingName{u"Нужно название.", u"Enter a title."};

}  // namespace orvel::organiser::texts
