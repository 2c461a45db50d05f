/*
 * Checks the organiser's document from two sides: how it is written as JSON and read back, and how
 * the change functions alter it. Text that cannot be read ends in a MyDayStateError, a value
 * outside its limits in a MyDayArgumentError, and a health entry without consent in a
 * MyDayStateError again. Tests that store health entries therefore call agreeToHealthDiary first.
 * Changes that need a moment get the same fixed one, which lets ids and stored times be compared
 * exactly, and sameContent tells whether a document really changed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "assistant/organiser/MyDayChanges.h"
#include "assistant/organiser/MyDayErrors.h"
#include "assistant/organiser/MyDayJson.h"
#include "support/QtPrinters.h"

namespace orvel::organiser {
namespace {

// Shared by the tests below, which build expected ids from its milliseconds and expect its date in
// dose keys, so another value here breaks those expectations.
const QDateTime kNow(QDate(2025, 3, 7), QTime(9, 15));

// Turns the outcome of a parse into text: the error's message, or the marker "(read)" when nothing
// was thrown. An exception of another type is not caught and fails the test that called it.
QString damageOf(const char* text) {
    try {
        parseMyDayDocument(QByteArray(text));
    } catch (const MyDayStateError& e) {
        return e.message();
    }
    return QStringLiteral("(read)");
}

TEST(OrganiserDocument, NewDocumentWritesAllFifteenKeysInOrderWithDefaults) {
    const QByteArray text = serializeMyDayDocument(MyDayDocument{});
    // The whole text is compared, so a key that moves, goes missing or is added fails here. The
    // goal and the budget are floating-point numbers and are written with ".0" even when whole.
    EXPECT_EQ(text, R"({"notes":[],"plan":[],"meds":[],"meals":[],"weights":[],"taken":[],)"
                    R"("mealTimes":{"breakfast":"08:00","lunch":"13:00","dinner":"19:00"},"goal":2000.0,)"
                    R"("consent":{"health":false,"server":false},"todos":[],"payments":[],"deadlines":[],)"
                    R"("expenses":[],"habits":[],"budget":0.0})");
}

TEST(OrganiserDocument, ReadingFollowsTheFieldRules) {
    struct Case {
        const char* text;
        bool damaged;
    };
    // A null list or due date counts as absent, while a value of the wrong type damages the whole
    // document. Offsets must be integers: 30.0 is refused for its form and 99999999999 because it
    // does not fit a 32-bit int. A stored moment may be a date without a time, but not free text.
    // The root must be an object, and text that is not JSON gives the same kind of error.
    const Case cases[] = {
        {R"({"notes":null})", false},
        {R"({"notes":"x"})", true},
        {R"({"notes":[1]})", true},
        {R"({"meds":[{"id":"m1","n":"A","off":30}]})", false},
        {R"({"meds":[{"id":"m1","n":"A","off":30.0}]})", true},
        {R"({"meds":[{"id":"m1","n":"A","off":99999999999}]})", true},
        {R"({"meds":[{"id":"m1"}]})", true},
        {R"({"mealTimes":{"x":1}})", true},
        {R"({"goal":"2000"})", true},
        {R"({"taken":["a",2]})", true},
        {R"({"notes":[{"id":"n","t":"x","at":"yesterday"}]})", true},
        {R"({"notes":[{"id":"n","t":"x","at":"2025-03-07"}]})", false},
        {R"({"todos":[{"id":"t","t":"x","due":null}]})", false},
        {R"({"plan":[{"id":"p","t":"x","at":"09:00","d":[1,2.5]}]})", true},
        {"[]", true},
        {"not json", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString result = damageOf(c.text);
        if (c.damaged)
            EXPECT_TRUE(result.startsWith(QStringLiteral("записи повреждены: "))) << result.toStdString();
        else
            EXPECT_EQ(result, QStringLiteral("(read)"));
    }
}

TEST(OrganiserDocument, DefaultsAndLiteralsAreReadAsWritten) {
    // None of these odd values damages the document. A flag is true just for the literal true, so
    // the text "true" and the number 1 both read as false, and missing fields take their defaults.
    const MyDayDocument doc =
        parseMyDayDocument(R"({"consent":{"health":"true","server":true},"mealTimes":[],"goal":1800,"extra":1,)"
                           R"("todos":[{"id":"t1","t":"x","done":1}],"meds":[{"id":"m1","n":"A"}]})");
    EXPECT_FALSE(doc.consent.health);
    EXPECT_TRUE(doc.consent.server);
    EXPECT_EQ(doc.mealTimes, defaultMealTimes()) << "an array keeps the default meal times";
    EXPECT_FALSE(doc.todos.at(0).done);
    EXPECT_EQ(doc.todos.at(0).list, QStringLiteral("дела"));
    EXPECT_EQ(doc.meds.at(0).rule, QStringLiteral("fixed"));
    EXPECT_EQ(doc.meds.at(0).offsetMinutes, 30);
    // Unknown keys are dropped on the next write, and the integer goal 1800 comes back as 1800.0.
    // The parser used here keeps the order of keys.
    const auto written = nlohmann::ordered_json::parse(serializeMyDayDocument(doc).toStdString());
    EXPECT_FALSE(written.contains("extra"));
    EXPECT_EQ(written["goal"].dump(), "1800.0");
    // An empty object is a real value, meaning no meal times, whereas the array above is ignored
    // in favour of the defaults.
    EXPECT_TRUE(parseMyDayDocument(R"({"mealTimes":{}})").mealTimes.isEmpty());
}

TEST(OrganiserDocument, AWrittenDocumentIsReadBackUnchanged) {
    MyDayDocument doc;
    // Comes before the rest because addMedicine, addMeal, addWeight and markDoseTaken below would
    // throw without consent.
    agreeToHealthDiary(doc);
    addNote(doc, QStringLiteral("Код домофона 45К"), kNow);
    addPlanItem(doc, QStringLiteral("Вокал"), QStringLiteral("16:20"), QStringLiteral("студия"), kNow);
    // Weekdays and a single date are set on the plan items directly, so that both ways of tying an
    // item to a day go through the round trip.
    doc.plan[0].weekdays = {1, 3};
    doc.plan.append(
        {QStringLiteral("p2"), QStringLiteral("Врач"), QStringLiteral("10:00"), {}, {}, QStringLiteral("2025-03-08")});
    addMedicine(doc, {QStringLiteral("m1"),
                      QStringLiteral("Витамин D"),
                      QStringLiteral("1 капсула"),
                      QStringLiteral("after_meal"),
                      15,
                      {QStringLiteral("lunch")},
                      {}});
    addMeal(doc, {QStringLiteral("Суп"), 350.5, 0, 0, 0, 0, kNow});
    addWeight(doc, 72.5, kNow);
    markDoseTaken(doc, QStringLiteral("m1"), QStringLiteral("13:15"), kNow.date());
    addTask(doc, QStringLiteral("Реферат"), QDate(2025, 3, 14), kNow);
    addTask(doc, QStringLiteral("Без срока"), std::nullopt, kNow);
    addDeadline(doc, QStringLiteral("ОСАГО"), QDate(2026, 5, 15), QStringLiteral("osago"), kNow);
    addPayment(doc, QStringLiteral("Интернет"), 14, 600, kNow);
    addExpense(doc, QStringLiteral("обед в кафе"), 1500.5, kNow);
    logHabit(doc, QStringLiteral("вода"), 250, kNow);
    setBudget(doc, 30000);
    // A fourth meal beyond the three defaults shows that meal times are stored as an open list,
    // with its order kept.
    doc.mealTimes.append({QStringLiteral("snack"), QStringLiteral("16:00")});

    const QByteArray text = serializeMyDayDocument(doc);
    const MyDayDocument back = parseMyDayDocument(text);
    EXPECT_TRUE(back.sameContent(doc));
    // Writing the copy again must give the same bytes. This catches a loss that sameContent might
    // not look at, such as a change in the form of a number or the order of keys.
    EXPECT_EQ(serializeMyDayDocument(back).toStdString(), text.toStdString());
    // Moments are written in local time, with milliseconds and no offset, so reading one back
    // gives the same clock time.
    EXPECT_TRUE(text.contains(R"("at":"2025-03-07T09:15:00.000")")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"({"t":"Суп","kcal":350.5,"p":0.0,"f":0.0,"c":0.0,"fb":0.0,"at":)"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(R"("date":null)"));
    EXPECT_TRUE(text.contains(R"("day":14,"a":600.0)"));
}

TEST(OrganiserDocument, StoredTimesWithAnOffsetAreThatInstantAndMicrosecondsAreAccepted) {
    const std::optional<QDateTime> utc = parseStoredDateTime(QStringLiteral("2025-03-07T09:15:00Z"));
    ASSERT_TRUE(utc);
    // Compared as milliseconds since the epoch, so the result does not depend on the zone of the
    // machine that runs the test.
    EXPECT_EQ(utc->toMSecsSinceEpoch(), QDateTime(QDate(2025, 3, 7), QTime(9, 15), Qt::UTC).toMSecsSinceEpoch());
    const std::optional<QDateTime> micro = parseStoredDateTime(QStringLiteral("2025-03-07T09:15:02.123456"));
    ASSERT_TRUE(micro);
    // QDateTime holds milliseconds, so the six decimals cannot all survive; the test asks just
    // that they neither stop the parse nor alter the seconds.
    EXPECT_EQ(micro->time().second(), 2);
    EXPECT_FALSE(parseStoredDateTime(QStringLiteral("07.03.2025")));
}

// Every change checks before it changes anything; a refused change leaves the document as it was.
TEST(OrganiserChanges, LimitsAreCheckedBeforeAnythingChanges) {
    struct Case {
        const char* what;
        std::function<void(MyDayDocument&)> change;
        const char16_t* refusal;  // null: accepted
    };
    // These helpers each return a function that holds its own copy of the arguments, since it is
    // called much later, from the loop over the cases.
    const auto note = [](QString t) { return [t](MyDayDocument& d) { addNote(d, t, kNow); }; };
    const auto plan = [](const char* time) {
        return [time](MyDayDocument& d) { addPlanItem(d, QStringLiteral("Дело"), QLatin1String(time), {}, kNow); };
    };
    const auto weight = [](double kg) { return [kg](MyDayDocument& d) { addWeight(d, kg, kNow); }; };
    const auto expense = [](double a) {
        return [a](MyDayDocument& d) { addExpense(d, QStringLiteral("x"), a, kNow); };
    };
    const auto habit = [](double v) { return [v](MyDayDocument& d) { logHabit(d, QStringLiteral("вода"), v, kNow); }; };
    // Here the title is captured as a pointer, which works because each caller passes a string
    // literal.
    const auto payment = [](int day, double a, const char* t = "Интернет") {
        return [=](MyDayDocument& d) { addPayment(d, QString::fromUtf8(t), day, a, kNow); };
    };
    const auto meal = [](double kcal) {
        return [kcal](MyDayDocument& d) { addMeal(d, {QStringLiteral("Суп"), kcal, 0, 0, 0, 0, kNow}); };
    };
    // Limits include their end values: 20 and 400 kg pass, 19.9 and 400.1 do not. NaN has its own
    // case because it compares false with everything, so a check written as "below 20 or above
    // 400" would let it through. An expense must be above 0, while a payment may have no amount
    // and a meal may have 0 calories.
    const Case cases[] = {
        {"spaces-only note", note(QStringLiteral("   ")), u"пустая заметка"},
        {"note", note(QStringLiteral("x")), nullptr},
        {"plan 24:00", plan("24:00"), u"нужны название и время ЧЧ:ММ"},
        {"plan 9:00", plan("9:00"), u"нужны название и время ЧЧ:ММ"},
        {"plan 23:59", plan("23:59"), nullptr},
        {"plan without title",
         [](MyDayDocument& d) { addPlanItem(d, QStringLiteral(" "), QStringLiteral("09:00"), {}, kNow); },
         u"нужны название и время ЧЧ:ММ"},
        {"weight 20", weight(20), nullptr},
        {"weight 400", weight(400), nullptr},
        {"weight 19.9", weight(19.9), u"вес вне пределов"},
        {"weight 400.1", weight(400.1), u"вес вне пределов"},
        {"weight NaN", weight(std::nan("")), u"вес вне пределов"},
        {"expense 10 000 000", expense(10'000'000), nullptr},
        {"expense 10 000 000.01", expense(10'000'000.01), u"сумма вне пределов"},
        {"expense 0", expense(0), u"сумма вне пределов"},
        {"expense negative", expense(-5), u"сумма вне пределов"},
        {"habit 100 000", habit(100'000), nullptr},
        {"habit 100 000.5", habit(100'000.5), u"значение вне пределов"},
        {"habit 0", habit(0), u"значение вне пределов"},
        {"payment day 0", payment(0, 0), u"нужны название и число 1–31"},
        {"payment day 32", payment(32, 0), u"нужны название и число 1–31"},
        {"payment without title", payment(5, 0, " "), u"нужны название и число 1–31"},
        {"payment negative amount", payment(5, -600), u"сумма вне пределов"},
        {"payment", payment(31, 600), nullptr},
        {"negative budget", [](MyDayDocument& d) { setBudget(d, -1); }, u"сумма вне пределов"},
        {"budget", [](MyDayDocument& d) { setBudget(d, 5); }, nullptr},
        {"negative calories", meal(-100), u"калории вне пределов"},
        {"calories", meal(0), nullptr},
        {"task without title", [](MyDayDocument& d) { addTask(d, QStringLiteral(" "), std::nullopt, kNow); },
         u"пустое дело"},
        {"deadline without title",
         [](MyDayDocument& d) { addDeadline(d, QString(), QDate(2026, 1, 1), QStringLiteral("other"), kNow); },
         u"нужно название"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MyDayDocument doc;
        // Consent is given before the copy is taken, so the weight and meal cases reach their
        // limits instead of failing on consent, and the comparison below sees just the change
        // itself.
        agreeToHealthDiary(doc);
        const MyDayDocument before = doc;
        try {
            c.change(doc);
            EXPECT_EQ(c.refusal, nullptr) << "accepted";
            // An accepted change must also leave a trace. The budget case uses 5 for this reason,
            // as 0 would equal the default.
            EXPECT_FALSE(doc.sameContent(before));
        } catch (const MyDayArgumentError& e) {
            // Stops the case here if a change was refused that should have passed, because the
            // next line would read the text through a null pointer.
            ASSERT_NE(c.refusal, nullptr) << e.message().toStdString();
            EXPECT_EQ(e.message(), QString::fromUtf16(c.refusal));
            EXPECT_TRUE(doc.sameContent(before));
            EXPECT_EQ(doc.idCounter, 0) << "no id is taken by a refused change";
        }
    }
}

TEST(OrganiserChanges, NotesAreTrimmedCutAndNewestFirst) {
    MyDayDocument doc;
    addNote(doc, QStringLiteral("  первая "), kNow);
    addNote(doc, QString(2500, QLatin1Char('a')), kNow);
    ASSERT_EQ(doc.notes.size(), 2);
    // New notes go to the front, so index 0 is the second note, cut from 2500 characters to 2000;
    // the first one moved to index 1 and lost its outer spaces.
    EXPECT_EQ(doc.notes[0].text.size(), 2000);
    EXPECT_EQ(doc.notes[1].text, QStringLiteral("первая"));
}

TEST(OrganiserChanges, IdsStayUniqueWithinOneMillisecondAndAcrossCopies) {
    MyDayDocument doc;
    addNote(doc, QStringLiteral("a"), kNow);
    EXPECT_TRUE(doc.notes[0].id.endsWith(QLatin1Char('0')));
    // An id is a letter, the milliseconds times 1000, and then the document's counter, 0 for the
    // first entry. The counter is what separates two notes added at the same moment.
    EXPECT_EQ(doc.notes[0].id,
              QStringLiteral("n") + QString::number(kNow.toMSecsSinceEpoch() * 1000) + QStringLiteral("0"));
    addNote(doc, QStringLiteral("b"), kNow);
    EXPECT_NE(doc.notes[0].id, doc.notes[1].id);
    // A copy read again starts its counter at 0 in the same millisecond: its ids still differ.
    MyDayDocument reread = parseMyDayDocument(serializeMyDayDocument(doc));
    // The counter is not among the stored keys, so the first id tried in the copy would repeat one
    // that is already there. It has to be checked against the existing notes.
    addNote(reread, QStringLiteral("c"), kNow);
    QSet<QString> ids;
    for (const NoteEntry& n : reread.notes) ids.insert(n.id);
    EXPECT_EQ(ids.size(), 3);
    // Medicines in the same millisecond too.
    agreeToHealthDiary(reread);
    const QString m1 = newMedicineId(reread, kNow);
    // The first medicine is stored before the second id is requested, so that there is an id to
    // collide with. Medicine ids have no counter at the end, as the next expectations show.
    addMedicine(reread, {m1, QStringLiteral("A"), {}, QStringLiteral("fixed"), 30, {}, {QStringLiteral("09:00")}});
    const QString m2 = newMedicineId(reread, kNow);
    EXPECT_EQ(m1, QStringLiteral("m") + QString::number(kNow.toMSecsSinceEpoch() * 1000));
    EXPECT_NE(m1, m2);
}

TEST(OrganiserChanges, WithoutConsentNoHealthEntryIsWritten) {
    // The values are all within their limits, so consent is the one thing that can stop them.
    const std::function<void(MyDayDocument&)> changes[] = {
        [](MyDayDocument& d) {
            addMeal(d, {QStringLiteral("Суп"), 300, 0, 0, 0, 0, kNow});
        },
        [](MyDayDocument& d) { addWeight(d, 70, kNow); },
        [](MyDayDocument& d) {
            addMedicine(d, {QStringLiteral("m1"), QStringLiteral("A"), {}, QStringLiteral("fixed"), 30, {}, {}});
        },
        [](MyDayDocument& d) { markDoseTaken(d, QStringLiteral("m1"), QStringLiteral("09:00"), kNow.date()); },
    };
    for (const auto& change : changes) {
        MyDayDocument doc;
        try {
            change(doc);
            // Reached just when the change returned without throwing; the failure is recorded and
            // the document is still compared below.
            ADD_FAILURE() << "accepted without consent";
        } catch (const MyDayStateError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("нужно согласие на дневник здоровья"));
        }
        EXPECT_TRUE(doc.sameContent(MyDayDocument{}));
    }
}

TEST(OrganiserChanges, DeletingTheDiaryEmptiesItAndWithdrawsConsent) {
    MyDayDocument doc;
    agreeToHealthDiary(doc);
    addWeight(doc, 70, kNow);
    addMeal(doc, {QStringLiteral("Суп"), 300, 0, 0, 0, 0, kNow});
    addMedicine(
        doc,
        {QStringLiteral("m1"), QStringLiteral("A"), {}, QStringLiteral("fixed"), 30, {}, {QStringLiteral("09:00")}});
    markDoseTaken(doc, QStringLiteral("m1"), QStringLiteral("09:00"), kNow.date());
    // A taken dose is one string made of the day, the medicine's id and the time, so the same dose
    // on another day has another key.
    EXPECT_TRUE(doc.taken.contains(QStringLiteral("2025-03-07|m1|09:00")));
    addNote(doc, QStringLiteral("keep"), kNow);
    // Clears the four health lists and both consent flags together, after which new health entries
    // are refused until consent is given again. The note shows that the rest of the document
    // stays.
    deleteHealthDiary(doc);
    EXPECT_TRUE(doc.meds.isEmpty() && doc.meals.isEmpty() && doc.weights.isEmpty() && doc.taken.items().isEmpty());
    EXPECT_EQ(doc.consent, (HealthConsent{false, false}));
    EXPECT_EQ(doc.notes.size(), 1);
}

TEST(OrganiserChanges, ErrorTextsFollowTheirKind) {
    // An argument error's short message is exchanged for a full sentence for the user, while a
    // state error's message is shown as it stands. Changing the wording of a refusal can therefore
    // break this mapping.
    EXPECT_EQ(myDayErrorText(std::make_exception_ptr(MyDayArgumentError(QStringLiteral("вес вне пределов")))),
              QStringLiteral("Вес должен быть от 20 до 400 кг."));
    EXPECT_EQ(
        myDayErrorText(std::make_exception_ptr(MyDayStateError(QStringLiteral("нужно согласие на дневник здоровья")))),
        QStringLiteral("нужно согласие на дневник здоровья"));
}

}  // namespace
}  // namespace orvel::organiser
