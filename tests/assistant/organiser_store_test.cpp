/*
 * Tests the organiser's page models and their shared store without any QML. Each test starts a
 * scope, opens one or more models on its container and calls their methods with the texts a dialog
 * would pass. A method that takes dialog texts returns an empty string when the dialog may close,
 * or the sentence that explains the refusal. Accepted changes go into one document shared by the
 * pages and are written out later, so the tests call flushWrites before they read the stored copy.
 * Where nothing should be written, the raw preferences are checked instead.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <functional>

#include "OrganiserWorld.h"
#include "assistant/organiser/MyDayChanges.h"
#include "assistant/organiser/MyDayErrors.h"
#include "assistant/organiser/pages/DayPageModel.h"
#include "assistant/organiser/pages/HabitsPageModel.h"
#include "assistant/organiser/pages/HealthPageModel.h"
#include "assistant/organiser/pages/MoneyPageModel.h"
#include "assistant/organiser/pages/NotesPageModel.h"
#include "assistant/organiser/pages/TasksPageModel.h"
#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"
#include "support/QtPrinters.h"

namespace orvel::test {
namespace {

using namespace organiser;

class OrganiserStore : public OrganiserWorld {
protected:
    // Needs startScope to have run, because the model attaches to that scope's container. Loading
    // goes on in the event loop, so this spins until the status leaves "loading". It may then be
    // "shown" or "failed", and tests that care check which.
    template <class Page>
    std::unique_ptr<Page> open() {
        auto page = std::make_unique<Page>();
        page->attach(container());
        spinUntil([&] { return page->status() != QStringLiteral("loading"); });
        return page;
    }
    // The notices a page shows from now on.
    QStringList& noticesOf(MyDayPageModel& page) {
        // The list is shared between the connected lambda and the fixture. The returned reference
        // therefore stays valid after the page is destroyed, until the fixture itself goes.
        auto list = std::make_shared<QStringList>();
        noticeLists.push_back(list);
        QObject::connect(&page, &MyDayPageModel::notice, [list](const QString& text) { list->append(text); });
        return *list;
    }
    // Holds pointers rather than lists, so growing the vector does not move a list that a test
    // already refers to.
    std::vector<std::shared_ptr<QStringList>> noticeLists;
};

TEST_F(OrganiserStore, WithNothingStoredEveryPageShowsDefaultsAndWritesNothing) {
    startScope();
    auto day = open<DayPageModel>();
    EXPECT_EQ(day->status(), QStringLiteral("shown"));
    EXPECT_EQ(day->summary(), QStringLiteral("Сегодня дел нет."));
    ASSERT_EQ(day->timeline().size(), 3);
    EXPECT_EQ(day->timeline()[0].toMap()[QStringLiteral("key")], QStringLiteral("tl-meal-08:00-"));
    // The defaults live in memory; opening the page must not save them.
    EXPECT_FALSE(preferences->contains(QString::fromLatin1(kMyDayKey)));
}

TEST_F(OrganiserStore, ADamagedDocumentShowsTheFailurePageAndIsNeverOverwritten) {
    storeText(QStringLiteral("[]"));
    startScope();
    auto notes = open<NotesPageModel>();
    EXPECT_EQ(notes->status(), QStringLiteral("failed"));
    // If this went through, a document holding just "x" would replace the damaged text, which
    // might still be mended.
    notes->addNote({QStringLiteral("x")});  // nothing loaded: refused
    notes->retry();
    spinUntil([&] { return notes->status() != QStringLiteral("loading"); });
    EXPECT_EQ(notes->status(), QStringLiteral("failed"));
    // Gives a write that was queued by mistake the chance to run before the stored text is
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(storedText(), QStringLiteral("[]"));
    // Mended outside, the next retry shows the page.
    storeText(QStringLiteral("{\"notes\":[]}"));
    notes->retry();
    spinUntil([&] { return notes->status() == QStringLiteral("shown"); });
    EXPECT_EQ(notes->emptyLine(), QStringLiteral("Скажите Орвел: «запиши: код домофона 45К». "));
}

// All pages share one document, so a page underneath never saves an older copy over a newer one.
TEST_F(OrganiserStore, PagesEditingInTurnLoseNothing) {
    startScope();
    // All three pages are open before the first edit, so each has seen the empty document. A page
    // that saved its own copy would wipe out what the others add below.
    auto day = open<DayPageModel>();
    auto notes = open<NotesPageModel>();
    auto money = open<MoneyPageModel>();
    notes->addNote({QStringLiteral("Код домофона 45К")});
    day->addPlan({QStringLiteral("Вокал"), QStringLiteral("16:20"), QString()});
    money->addExpense({QStringLiteral("обед в кафе"), QStringLiteral("1 500,50")});
    // The notes page edits again after two other pages have. The plan and the expense survive only
    // if this change builds on theirs.
    notes->addNote({QStringLiteral("Вторая")});
    flushWrites();
    const MyDayDocument stored = storedDocument();
    EXPECT_EQ(stored.notes.size(), 2);
    EXPECT_EQ(stored.plan.size(), 1);
    ASSERT_EQ(stored.expenses.size(), 1);
    // An exact comparison is fine here, as 1500.5 has an exact binary form.
    EXPECT_EQ(stored.expenses[0].amount, 1500.5);
    EXPECT_EQ(stored.expenses[0].category, QStringLiteral("Кафе и доставка"));
    // The model was not reopened; it picked up the change from the shared document.
    EXPECT_TRUE(day->summary().startsWith(QStringLiteral("Сегодня 1 дело. Первое — Вокал в 16:20.")))
        << "the day page follows";

    // After a restart the same records come back.
    scope.reset();
    // The old scope is gone and the preferences are opened afresh, so the two notes have to come
    // from what was written.
    reopenPreferences();
    startScope();
    auto again = open<NotesPageModel>();
    EXPECT_EQ(again->notes().size(), 2);
}

TEST_F(OrganiserStore, RefusedChangesShowTheirTextAndStoreNothing) {
    startScope();
    auto day = open<DayPageModel>();
    QStringList& notices = noticesOf(*day);
    // The refusal comes back to the dialog that asked, as a sentence.
    EXPECT_EQ(day->addPlan({QStringLiteral("Вокал"), QStringLiteral("9:00"), QString()}),
              QStringLiteral("Нужны название и время в виде ЧЧ:ММ, например 09:00."));
    // Lets a late notice arrive; without this the empty list would prove little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_FALSE(preferences->contains(QString::fromLatin1(kMyDayKey)));
}

TEST_F(OrganiserStore, ConsentRefusedMeansNoHealthEntryIsWritten) {
    startScope();
    auto health = open<HealthPageModel>();
    QStringList& notices = noticesOf(*health);
    // A change reaching the store without consent (the page itself offers none).
    spawn([](std::shared_ptr<MyDayStore> store, QStringList* out) -> QCoro::Task<> {
        // The store and the list come in as parameters because those are copied into the
        // coroutine's frame. Captures would belong to the temporary lambda, which is gone once
        // this statement ends, while the coroutine may still be waiting.
        try {
            // Without consent addWeight throws, and the exception comes out of this co_await.
            co_await store->change([](MyDayDocument& d, const QDateTime& now) { addWeight(d, 70, now); });
        } catch (...) {
            out->append(myDayErrorText(std::current_exception()));
        }
    }(store(), &notices));
    // This text is put in the list by the coroutine above, not by the page's signal.
    ASSERT_TRUE(spinUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.first(), QStringLiteral("нужно согласие на дневник здоровья"));
    EXPECT_FALSE(preferences->contains(QString::fromLatin1(kMyDayKey)));

    // Nothing is flushed between agreeing and adding, so the consent must already count when the
    // next call runs.
    health->agree();
    EXPECT_EQ(health->addWeight({QStringLiteral("72,5")}), QString());
    EXPECT_EQ(health->addWeight({QStringLiteral("500")}), QStringLiteral("Вес должен быть от 20 до 400 кг."));
    flushWrites();
    // Still the one from the coroutine: the page returned its refusal of 500 instead of showing a
    // notice.
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(health->weightFigure(), QStringLiteral("72,5 кг"));
    // Takes back the consent along with the records, so later entries need a new agreement.
    health->deleteDiary();
    flushWrites();
    const MyDayDocument stored = storedDocument();
    EXPECT_TRUE(stored.weights.isEmpty());
    EXPECT_FALSE(stored.consent.health);
}

TEST_F(OrganiserStore, DialogTextsThatDoNotFitChangeNothing) {
    startScope();
    auto money = open<MoneyPageModel>();
    auto tasks = open<TasksPageModel>();
    auto health = open<HealthPageModel>();
    auto notes = open<NotesPageModel>();
    QStringList& notices = noticesOf(*money);
    // Consent comes first so that the health entries below are refused for their text and not for
    // lack of it. The flush puts this write into the snapshot that follows.
    health->agree();
    flushWrites();
    const QString before = storedText();
    // A field that does not read keeps its dialog open with the sentence why; a dialog left empty
    // is taken as cancelled.
    const struct {
        // Captures the models by reference; they are declared before this array and so outlive it.
        std::function<QString()> save;
        QString why;
    } refused[] = {
        {[&] { return money->setBudget({QStringLiteral("15000,5")}); },
         QStringLiteral("Сумму напишите числом, например 1500.")},
        {[&] {
             return money->addPayment({QStringLiteral("Интернет"), QStringLiteral("пятое"), QString()});
         },
         QStringLiteral("Число месяца напишите цифрами от 1 до 31, например 5.")},
        {[&] {
             // A payment amount with a decimal comma is refused, while "600.5" with a point is
             // taken further down.
             return money->addPayment({QStringLiteral("Интернет"), QStringLiteral("5"), QStringLiteral("600,5")});
         },
         QStringLiteral("Сумму напишите числом, например 1500.")},
        {[&] {
             return money->addExpense({QStringLiteral("такси"), QStringLiteral("много")});
         },
         QStringLiteral("Сумму напишите числом, например 1500.")},
        {[&] {
             // Well formed, but April has 30 days, so the date itself is checked too.
             return tasks->addDeadline({QStringLiteral("ОСАГО"), QStringLiteral("31.04.2026")});
         },
         QStringLiteral("Дату напишите как ДД.ММ, например 05.03.")},
        {[&] {
             return tasks->addDeadline({QString(), QStringLiteral("15.05.2026")});
         },
         QStringLiteral("Нужно название.")},
        {[&] {
             // One filled field is enough for the dialog not to count as empty, so the missing
             // text is reported.
             return tasks->addTodo({QString(), QStringLiteral("7.3")});
         },
         QStringLiteral("Напишите, что нужно сделать.")},
        {[&] {
             return tasks->addTodo({QStringLiteral("Реферат"), QStringLiteral("32.01")});
         },
         QStringLiteral("Дату напишите как ДД.ММ, например 05.03.")},
        {[&] {
             return health->addMeal({QStringLiteral("Суп"), QStringLiteral("abc")});
         },
         QStringLiteral("Калории напишите числом, например 450.")},
        {[&] {
             return health->addMeal({QString(), QStringLiteral("450")});
         },
         QStringLiteral("Напишите, что вы съели.")},
        {[&] {
             return health->addMedicine({QStringLiteral("Витамин"), QString(), QStringLiteral("9:00")});
         },
         QStringLiteral("Время напишите как ЧЧ:ММ, например 09:00.")},
        {[&] {
             return health->addMedicine({QString(), QString(), QStringLiteral("09:00")});
         },
         QStringLiteral("Нужно название.")},
        {[&] { return health->addWeight({QStringLiteral("семьдесят")}); },
         QStringLiteral("Вес напишите числом в килограммах, например 72,5.")},
        {[&] { return notes->addNote({QString()}); }, QString()},
        {[&] {
             // A lone space counts as empty. With no field filled the dialog is taken as
             // cancelled, and the answer is an empty string.
             return tasks->addTodo({QString(), QStringLiteral(" ")});
         },
         QString()},
        {[&] {
             return health->addMedicine({QString(), QString(), QString()});
         },
         QString()},
    };
    for (const auto& entry : refused) EXPECT_EQ(entry.save(), entry.why);
    // The language is one setting for the whole process, so it is put back right after the check,
    // or the later Russian sentences would not match.
    AppStrings::setCurrent(AppStrings::english());
    EXPECT_EQ(money->addPayment({QStringLiteral("Internet"), QStringLiteral("fifth"), QString()}),
              QStringLiteral("Write the day of the month in digits from 1 to 31, for example 5."));
    AppStrings::setCurrent(AppStrings::russian());
    QCoreApplication::processEvents();
    EXPECT_EQ(storedText(), before);
    EXPECT_TRUE(notices.isEmpty());

    money->setBudget({QStringLiteral("15 000")});
    // Written in digits but outside 1 to 31, so the answer differs from the one for "пятое".
    EXPECT_EQ(money->addPayment({QStringLiteral("Интернет"), QStringLiteral("32"), QStringLiteral("600")}),
              QStringLiteral("Нужны название и число месяца от 1 до 31."));
    money->addPayment({QStringLiteral("Интернет"), QStringLiteral("31"), QStringLiteral("600.5")});
    health->addMedicine({QStringLiteral("Витамин"), QString(), QStringLiteral("09:00")});
    health->addMeal({QStringLiteral("Суп"), QStringLiteral("350,5")});
    tasks->addTodo({QStringLiteral("Реферат"), QString()});
    flushWrites();
    const MyDayDocument stored = storedDocument();
    EXPECT_EQ(stored.budget, 15000);
    ASSERT_EQ(stored.payments.size(), 1);
    EXPECT_EQ(stored.payments[0].amount, 600.5);
    // The payment is set for day 31, but the clock stands in April, so the line moves it to the
    // last day, the 30th.
    EXPECT_EQ(money->paymentLines(), QStringList{QStringLiteral("Интернет — 30 апреля, 600,50 ₽")});
    ASSERT_EQ(stored.meds.size(), 1);
    EXPECT_EQ(stored.meds[0].times, QStringList{QStringLiteral("09:00")});
    EXPECT_EQ(stored.meals.at(0).kcal, 350.5);
    ASSERT_EQ(stored.todos.size(), 1);
    // A blank date means a task without a due date, not a refusal.
    EXPECT_FALSE(stored.todos[0].due.has_value());
}

}  // namespace
}  // namespace orvel::test
