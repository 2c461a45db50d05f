/*
 * Drives the organiser pages as a user would: a test shows one page, taps its items, fills its
 * dialogs and reads item properties back. What must survive is checked a second time in the stored
 * document, after flushWrites has let pending saves finish. Tests that need earlier records store
 * a serialized document before show, because the page reads it while loading. Dialogs open and
 * close with a delay, so the tests spin until an item appears or goes before they touch the next
 * one. Dates in the expected texts follow the fixture's clock, which stands at 21 April 2026.
 */
#include "OrganiserScreens.h"

#include "assistant/organiser/MyDayChanges.h"
#include "assistant/organiser/OrganiserScreens.h"
#include "core/screens/ScreenRegistry.h"
#include "support/NoteCardLook.h"
#include "support/QtPrinters.h"

namespace orvel::test {
namespace {

using namespace organiser;

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class OrganiserPages : public OrganiserScreens {};

TEST_F(OrganiserPages, TheDayPageAddsAPlanThroughItsDialog) {
    show("DayPage");
    // A timeline key is built from kind, time and record id. This meal row comes from the defaults
    // and has no id, hence the bare dash at the end. Such a row does not count as something to do,
    // so the summary still says the day is free.
    EXPECT_TRUE(item("tl-meal-08:00-"));
    EXPECT_EQ(item("day-summary")->property("text").toString(), QStringLiteral("Сегодня дел нет."));
    EXPECT_EQ(item("brief")->property("title").toString(), QStringLiteral("Вт, 21 апреля"));
    // The helper returns a description of what is wrong with the card, so comparing with an empty
    // string prints that description on failure. The last argument is whether the card should look
    // highlighted.
    EXPECT_EQ(noteCardLookFault(item("brief"), QStringLiteral("Вт, 21 апреля"), false), QString());
    tap("add-plan");
    // ASSERT rather than EXPECT, because the next line dereferences a field that exists once the
    // dialog is open.
    ASSERT_TRUE(spinUntil([&] { return item("askFields") != nullptr; }));
    QQuickItem* first = item("field-0")->findChild<QQuickItem*>(QStringLiteral("fieldInput"));
    EXPECT_TRUE(first->hasActiveFocus()) << "the first field takes the focus";
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_TRUE(item("field-1")->findChild<QQuickItem*>(QStringLiteral("fieldInput"))->hasActiveFocus())
        << "Tab moves on";
    fillDialog({QStringLiteral("Вокал"), QStringLiteral("16:20"), QStringLiteral("студия")});
    // The end of the key is an id made when the plan is added, so the test can know just the part
    // up to its first letter.
    QQuickItem* row = itemStartingWith(QStringLiteral("tl-plan-16:20-p"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->property("title").toString(), QStringLiteral("16:20  Вокал"));
    EXPECT_EQ(row->property("subtitle").toString(), QStringLiteral("студия"));
    EXPECT_TRUE(item("day-summary")
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("Сегодня 1 дело. Первое — Вокал в 16:20, студия.")));
    // A wrong time is refused in the dialog, which stays open with what was typed, in either language.
    tap("add-plan");
    // "7:00" is refused because the hour needs two digits; "07:00" goes through below.
    refusedInDialog({QStringLiteral("Бег"), QStringLiteral("7:00")},
                    QStringLiteral("Нужны название и время в виде ЧЧ:ММ, например 09:00."));
    refusedInEnglish(QStringLiteral("Enter a title and a time as HH:MM, for example 09:00."));
    // Only the time is typed again. The save succeeds because the title "Бег" is still in the
    // first field.
    mendAndSave("field-1", QStringLiteral("07:00"));
    flushWrites();
    // "Вокал" from the first dialog and the mended "Бег"; the refused attempt left no record.
    EXPECT_EQ(storedDocument().plan.size(), 2);
    // Cancelling adds nothing.
    tap("add-plan");
    ASSERT_TRUE(spinUntil([&] { return item("askFields") != nullptr; }));
    // Something is typed first, so an unchanged count shows that cancelling drops the text, not
    // that there was nothing to add.
    type("field-0", QStringLiteral("Сон"));
    tap("cancel");
    flushWrites();
    EXPECT_EQ(storedDocument().plan.size(), 2);
}

TEST_F(OrganiserPages, ADoseIsMarkedTakenOnTheDayPageForThatDayOnly) {
    MyDayDocument doc;
    agreeToHealthDiary(doc);
    // The id is chosen here, so the row key and the taken mark below can be written out in full.
    addMedicine(doc, {QStringLiteral("m1"),
                      QStringLiteral("Витамин D"),
                      QString(),
                      QStringLiteral("fixed"),
                      30,
                      {},
                      {QStringLiteral("09:00")}});
    storeText(QString::fromUtf8(serializeMyDayDocument(doc)));
    show("DayPage");
    QQuickItem* dose = item("tl-med-09:00-m1");
    ASSERT_TRUE(dose);
    // An untaken dose offers "Принял" as its action; once tapped, the same row reports "принято".
    EXPECT_EQ(valueOf(dose), QStringLiteral("Принял"));
    tapItem(dose, "dose");
    EXPECT_EQ(valueOf(item("tl-med-09:00-m1")), QStringLiteral("принято"));
    flushWrites();
    // The mark is date, medicine id and time joined by bars. The date ties it to one day: on 22
    // April the same dose has no mark, so the row offers its action again.
    EXPECT_TRUE(storedDocument().taken.contains(QStringLiteral("2026-04-21|m1|09:00")));
    now = now.addDays(1);
    show("DayPage");
    EXPECT_EQ(valueOf(item("tl-med-09:00-m1")), QStringLiteral("Принял"));
}

TEST_F(OrganiserPages, TheDayLinksOpenEveryOrganiserPage) {
    // Fills the registry that sourceFor reads below.
    registerOrganiserScreens();
    show("DayPage");
    for (const char* path : {"/health", "/tasks", "/habits", "/money", "/notes"}) {
        SCOPED_TRACE(path);
        // Taken anew on each pass. The pop at the end returns to the day page, where the next link
        // is.
        const int depth = router->depth();
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the tap.
        tap((QByteArray("go-") + path).constData());
        ASSERT_EQ(router->depth(), depth + 1);
        EXPECT_EQ(router->currentLocation(), QLatin1String(path));
        const ScreenSource source = ScreenRegistry::instance().sourceFor(router->top().screen);
        EXPECT_EQ(source.module, QStringLiteral("Orvel.Assistant"));
        // The page the route names exists in the module.
        QQmlComponent page(&qml());
        // A one-line QML document that creates the named type. If the module lacks it, create
        // returns null and errorString gives the reason.
        page.setData("import Orvel.Assistant\n" + source.type.toUtf8() + " {}\n",
                     QUrl(QStringLiteral("qrc:/test/Page.qml")));
        std::unique_ptr<QObject> made(page.create());
        EXPECT_TRUE(made) << page.errorString().toStdString();
        router->pop();
    }
}

TEST_F(OrganiserPages, HealthShowsOnlyTheConsentCardUntilTheUserAgrees) {
    show("HealthPage");
    EXPECT_TRUE(item("consent"));
    EXPECT_FALSE(item("nutrition"));
    EXPECT_FALSE(item("add-weight"));
    tap("consent-yes");
    ASSERT_TRUE(item("nutrition"));
    EXPECT_FALSE(item("consent"));
    tap("add-weight");
    fillDialog({QStringLiteral("72,5")});
    EXPECT_EQ(item("weight-figure")->property("text").toString(), QStringLiteral("72,5 кг"));
    tap("add-weight");
    // 500 reads as a number, so this refusal comes from the range and not from the parsing.
    refusedInDialog({QStringLiteral("500")}, QStringLiteral("Вес должен быть от 20 до 400 кг."));
    tap("cancel");
    // Deleting the diary asks first: "Оставить" keeps every record, "Удалить" deletes them.
    tap("revoke");
    ASSERT_TRUE(spinUntil([&] { return item("confirm-question") != nullptr; }));
    EXPECT_EQ(item("confirm-question")->property("text").toString(),
              QStringLiteral("Удалить дневник здоровья? Лекарства, приёмы, еда и вес удалятся без возврата."));
    tap("confirm-no");
    // Waits until the question is gone, so that the next "revoke" is not answered through the old
    // dialog.
    ASSERT_TRUE(spinUntil([&] { return item("confirm-question") == nullptr; }));
    flushWrites();
    EXPECT_FALSE(item("consent"));
    // The one record is 72,5; the 500 was refused earlier.
    EXPECT_EQ(storedDocument().weights.size(), 1) << "kept after the no";
    tap("revoke");
    ASSERT_TRUE(spinUntil([&] { return item("confirm-yes") != nullptr; }));
    tap("confirm-yes");
    ASSERT_TRUE(spinUntil([&] { return item("consent") != nullptr; }));
    flushWrites();
    EXPECT_TRUE(storedDocument().weights.isEmpty());
}

TEST_F(OrganiserPages, TasksAreTickedOffWithOneTap) {
    show("TasksPage");
    EXPECT_EQ(item("todos")->property("metaText").toString(), QStringLiteral("0"));
    tap("add-todo");
    // 21.04 is today on the test clock, so the new task raises an alert at once.
    fillDialog({QStringLiteral("Справка"), QStringLiteral("21.04")});
    EXPECT_EQ(item("todos")->property("metaText").toString(), QStringLiteral("1"));
    ASSERT_TRUE(item("alerts"));
    EXPECT_TRUE(windowShows(QStringLiteral("Справка — сегодня")));
    QQuickItem* line = itemStartingWith(QStringLiteral("todo-t"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("○  Справка · до 21.04"));
    tapItem(line, "todo");
    EXPECT_FALSE(itemStartingWith(QStringLiteral("todo-t")));
    EXPECT_EQ(item("todos")->property("metaText").toString(), QStringLiteral("0"));
    EXPECT_FALSE(item("alerts")) << "the alert of that task goes too";
    tap("add-deadline");
    fillDialog({QStringLiteral("ОСАГО"), QStringLiteral("15.05.2026")});
    EXPECT_TRUE(windowShows(QStringLiteral("ОСАГО — 15 мая")));
    // 9 days are left in April after the 21st, plus 15 in May: 24.
    EXPECT_TRUE(windowShows(QStringLiteral("ОСАГО — через 24 дн.")));
}

TEST_F(OrganiserPages, HabitButtonsLogAndHighlightAtTheGoal) {
    show("HabitsPage");
    EXPECT_FALSE(item("habit-вода")->property("highlighted").toBool());
    EXPECT_EQ(noteCardLookFault(item("habit-вода"), QStringLiteral("Вода"), false), QString());
    // Eight taps add up to 2 000, which is 250 a tap.
    for (int i = 0; i < 8; ++i) tap("log-вода");
    QQuickItem* water = item("habit-вода");
    EXPECT_TRUE(water->property("highlighted").toBool());
    EXPECT_EQ(water->property("metaText").toString(), QStringLiteral("1 дн. подряд"));
    EXPECT_EQ(noteCardLookFault(water, QStringLiteral("Вода"), true), QString());
    EXPECT_EQ(findVisible(water, QStringLiteral("habit-total"))->property("text").toString(), QStringLiteral("2 000"));
    tap("log-сон");
    tap("log-сон");
    // Two taps make 16, so one tap logs 8.
    EXPECT_EQ(findVisible(item("habit-сон"), QStringLiteral("habit-total"))->property("text").toString(),
              QStringLiteral("16"));
}

TEST_F(OrganiserPages, MoneyTakesExpensesAndBudgetFromItsDialogs) {
    show("MoneyPage");
    EXPECT_EQ(item("expenses")->property("metaText").toString(), QString());
    tap("add-expense");
    // The space groups thousands and the comma starts the decimals: 1500.50. The page shows whole
    // roubles, hence 1 501, and the category comes from the words of the title.
    fillDialog({QStringLiteral("обед в кафе"), QStringLiteral("1 500,50")});
    tap("set-budget");
    fillDialog({QStringLiteral("30 000")});
    EXPECT_EQ(item("expenses")->property("metaText").toString(), QStringLiteral("бюджет 30 000 ₽"));
    EXPECT_EQ(item("month-spent")->property("text").toString(), QStringLiteral("1 501 ₽"));
    EXPECT_TRUE(windowShows(QStringLiteral("Кафе и доставка — 1 501 ₽")));
    tap("add-expense");
    // Zero is readable but not an acceptable amount, so the sentence differs from the one for text
    // that is not a number.
    refusedInDialog({QStringLiteral("такси"), QStringLiteral("0")},
                    QStringLiteral("Такая сумма не подходит: проверьте число."));
    tap("cancel");
    // The old dialog must be gone first, or the next step could find its fields instead of the new
    // ones.
    ASSERT_TRUE(spinUntil([&] { return item("askFields") == nullptr; }));
    // A day that does not read as a number keeps the dialog open too, and says why in either language.
    tap("add-payment");
    refusedInDialog({QStringLiteral("Интернет"), QStringLiteral("пятое")},
                    QStringLiteral("Число месяца напишите цифрами от 1 до 31, например 5."));
    refusedInEnglish(QStringLiteral("Write the day of the month in digits from 1 to 31, for example 5."));
    // The amount was left blank, and the payment is still accepted: a title and a day are enough.
    mendAndSave("field-1", QStringLiteral("5"));
    flushWrites();
    ASSERT_EQ(storedDocument().payments.size(), 1);
    EXPECT_EQ(storedDocument().payments[0].day, 5);
}

TEST_F(OrganiserPages, NotesSearchAsYouType) {
    MyDayDocument doc;
    // New notes go to the front, so after both calls notes[0] is the pizza note and notes[1] the
    // door code. That is why searching for "домофон" hides notes[0].
    addNote(doc, QStringLiteral("Код домофона 45К"), now);
    addNote(doc, QStringLiteral("Пицца: код скидки"), now);
    storeText(QString::fromUtf8(serializeMyDayDocument(doc)));
    show("NotesPage");
    EXPECT_TRUE(item(QStringLiteral("note-") + doc.notes[0].id));
    type("notes-search", QStringLiteral("домофон"));
    EXPECT_FALSE(item(QStringLiteral("note-") + doc.notes[0].id));
    EXPECT_TRUE(item(QStringLiteral("note-") + doc.notes[1].id));
    // Clears the field by select-all and Backspace, as a user would, so the list has to follow the
    // edit itself.
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    settle();
    EXPECT_TRUE(item(QStringLiteral("note-") + doc.notes[0].id)) << "an empty query lists every note";
    type("notes-search", QStringLiteral("zz"));
    ASSERT_TRUE(item("notes-empty"));
    EXPECT_EQ(item("notes-empty")->property("text").toString(), QStringLiteral("Ничего не нашёл."));
    tap("add-note");
    fillDialog({QString()});
    EXPECT_EQ(snackText(), QString()) << "an empty note adds nothing and shows nothing";
}

TEST_F(OrganiserPages, ADamagedDocumentShowsTheFailurePageAndRetries) {
    // Valid JSON but an array, while a document must be an object. The empty object stored below
    // loads and gives the defaults.
    storeText(QStringLiteral("[]"));
    show("MoneyPage");
    ASSERT_TRUE(item("load-failed"));
    EXPECT_TRUE(windowShows(QStringLiteral("Не удалось открыть записи")));
    storeText(QStringLiteral("{}"));
    tap("retry");
    ASSERT_TRUE(spinUntil([&] { return item("expenses") != nullptr; }));
}

}  // namespace
}  // namespace orvel::test
