// Business verification and its plans in a real window: the demo twin's paths by typing and taps, and
// the live client against the test backend.

#include <gtest/gtest.h>

#include <QTest>

#include "CatalogWorld.h"
#include "core/text/AppStrings.h"
#include "social/catalog/PlansSectionModel.h"

namespace orvel::social {
namespace {

using orvel::test::RecordedRequest;
using orvel::test::TestJson;
using orvel::test::TestResponse;

// Drives the verification screen from the TIN through the choice of organisation, the person and
// the activity to a status and the plans. In demo mode the tests walk these steps by typing and
// tapping; in server mode they set the backend's replies and check how each one is shown. The
// replies have to be routed before start() and the screen, because the screen asks for the current
// state as soon as it opens. Tests about late or failed replies put in the counting client to know
// when a reply has been handled.
class BusinessVerificationTest : public test::CatalogWorld {
protected:
    void showVerification() { showScreen("BusinessVerificationScreen"); }
    // Types a TIN and presses "Найти".
    void findTin(const QString& tin) {
        retype(QStringLiteral("tin-field"), tin);
        tap(QStringLiteral("tin-find"));
    }
    // The marker tells a missing field from an empty one, which would otherwise compare alike.
    QString fieldText(const QString& field) {
        QQuickItem* f = item(field);
        return f ? f->property("text").toString() : QStringLiteral("<none>");
    }
    QString statusText() { return textOf(QStringLiteral("status-text")); }
    // Answers every verification request of the live client with `state`.
    void answerVerify(const QByteArray& method, const QByteArray& path, const TestJson& state, bool hold = false) {
        // With hold set, the reply stays back until releaseHeld(), which keeps the request open
        // for as long as the test needs.
        TestResponse r = TestResponse::json(200, state);
        r.holdHead = hold;
        backend.http().route(method, path, r);
    }
    // Counts the requests that have arrived at the backend; one just started may not be there yet,
    // so callers wait for the number they expect.
    int requestsTo(const char* path) { return int(backend.http().requestsTo(path).size()); }
};

TEST_F(BusinessVerificationTest, DemoSelfEmployedTutorIsCheckedAndSeesThePlans) {
    start(Mode::demo);
    showVerification();
    ASSERT_TRUE(waitFor("tin-field"));
    EXPECT_EQ(
        textOf("business-intro"),
        QStringLiteral("Самозанятые, ИП, ООО и другие законно зарегистрированные. Проверка один раз — по данным ФНС."));
    // While a request runs the button has another label, so "Найти" shows that the screen is ready
    // to take a TIN.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return item("tin-find")->property("label") == QStringLiteral("Найти"); }));
    findTin(QStringLiteral("123456789012"));
    // An organisation's item is named by its form and TIN. This TIN gives two candidates, a
    // self-employed person and a sole trader, and the form tells them apart.
    QQuickItem* self = waitFor(QStringLiteral("org-self_employed:123456789012"));
    ASSERT_TRUE(self);
    EXPECT_EQ(headingOf("org-self_employed:123456789012"), QStringLiteral("Самозанятый · ИНН 123456789012"));
    EXPECT_EQ(noteOf("org-self_employed:123456789012"), QStringLiteral("действует"));
    EXPECT_EQ(textOf("org-lines", item("org-ip:123456789012")),
              QStringLiteral("ИП Морозова Алина Сергеевна\nИсточник: ФНС: ЕГРЮЛ/ЕГРИП"))
        << "a sole trader's head is not shown as director";
    // The choose button has the same name on the different cards, so the tap is limited to this
    // card.
    tap("org-choose", self);
    ASSERT_TRUE(waitFor("step-person"));
    EXPECT_EQ(textOf("person-text").left(22), QStringLiteral("Войдите через Госуслуг"));
    tap("person-confirm");
    // Activities are named by code and sector, with "null" where there is no code.
    QQuickItem* education = waitFor(QStringLiteral("activity-null|education"));
    ASSERT_TRUE(education);
    EXPECT_FALSE(item("activity-hint")) << "no activity has an OKVED code";
    tap("activity-choose", education);
    ASSERT_TRUE(waitFor("step-status"));
    EXPECT_EQ(headingOf("step-status"), QStringLiteral("Проверено"));
    EXPECT_EQ(statusText(), QStringLiteral("ИНН проверен ФНС, личность подтверждена"));

    QQuickItem* lite = waitFor(QStringLiteral("plan-lite"));
    ASSERT_TRUE(lite);
    // The highlight marks the recommended plan, here together with its note.
    EXPECT_TRUE(lite->property("highlight").toBool());
    EXPECT_EQ(noteOf("plan-lite"), QStringLiteral("советуем"));
    EXPECT_EQ(headingOf("plan-lite"), QStringLiteral("Лайт · 590 ₽ в месяц"));
    EXPECT_EQ(headingOf("plan-business"), QStringLiteral("Бизнес · 1 490 ₽ в месяц"));
    EXPECT_EQ(headingOf("plan-start"), QStringLiteral("Старт · бесплатно"));
    EXPECT_FALSE(item("plan-start")->property("highlight").toBool());
    // The free plan has nothing to pay for, so it offers no subscribe button.
    EXPECT_FALSE(item("plan-subscribe", item("plan-start")));
    EXPECT_EQ(textOf("plan-lines", item("plan-business")),
              QStringLiteral("Студия, салон, ИП с командой\n· до 5 мастеров\n· ИИ записывает в окна"));
    tap("plan-subscribe", lite);
    EXPECT_EQ(snackText(), QStringLiteral("Оплата подписки появится после подключения кассы Orvel"));
}

TEST_F(BusinessVerificationTest, DemoCompanyTeachingNeedsALicenceThenGoesToModeration) {
    start(Mode::demo);
    showVerification();
    ASSERT_TRUE(waitFor("tin-field"));
    findTin(QStringLiteral("7701234567"));
    QQuickItem* company = waitFor(QStringLiteral("org-ooo:7701234567"));
    ASSERT_TRUE(company);
    EXPECT_EQ(headingOf("org-ooo:7701234567"), QStringLiteral("ООО · ИНН 7701234567"));
    // The line breaks on both sides make sure that the director stands on a line of their own,
    // between other lines.
    EXPECT_TRUE(textOf("org-lines", company).contains(QStringLiteral("\nРуководитель: Белова Ольга Николаевна\n")));
    tap("org-choose", company);
    ASSERT_TRUE(waitFor("step-person"));
    EXPECT_TRUE(textOf("person-text").startsWith(QStringLiteral("Руководитель подтверждает компанию")));
    tap("person-confirm");
    QQuickItem* teaching = waitFor(QStringLiteral("activity-85.41|education"));
    ASSERT_TRUE(teaching);
    EXPECT_TRUE(item("activity-hint"));
    EXPECT_EQ(noteOf("activity-85.41|education"), QStringLiteral("основной"));
    // The licence is asked for only after an activity that needs one has been chosen.
    EXPECT_FALSE(item("step-licence"));
    tap("activity-choose", teaching);
    ASSERT_TRUE(waitFor("step-licence"));
    // The activities stay on screen beside the licence step, so the user can see which one the
    // licence is for.
    EXPECT_TRUE(item("activity-85.41|education")->property("highlight").toBool()) << "the chosen activity";
    EXPECT_FALSE(item("activity-96.02|beauty")->property("highlight").toBool());
    retype(QStringLiteral("licence-field"), QStringLiteral("L-0451"));
    tap("licence-send");
    // Waits for the heading itself; while the card is missing headingOf() gives a marker text,
    // which cannot match.
    ASSERT_TRUE(
        orvel::test::spinUntil([&] { return headingOf("step-status") == QStringLiteral("Лицензия на проверке"); }));
    EXPECT_EQ(statusText(), QStringLiteral("Сверяем номер с реестром, обычно до суток. Мы напишем в чат."));
    // An empty plans section would be accepted here; what must not appear is a plan inside it.
    EXPECT_FALSE(item("business-plans") && item("plan-lite"));
}

TEST_F(BusinessVerificationTest, TheTinFieldTakesTwelveDigitsOnlyAndTheServiceJudgesTheLength) {
    start(Mode::demo);
    showVerification();
    ASSERT_TRUE(waitFor("tin-field"));
    // Characters other than digits are dropped and the rest closes up, so "12a3" becomes 123.
    // Thirteen digits lose the last one.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"12a3", "123"}, {"7701 23", "770123"}, {"1234567890123", "123456789012"}};
    for (const auto& c : cases) {
        retype(QStringLiteral("tin-field"), QString::fromLatin1(c.typed));
        EXPECT_EQ(fieldText("tin-field"), QString::fromLatin1(c.kept)) << c.typed;
    }
    // Eleven digits fit the field but no kind of TIN. The field and the button let them through,
    // and the error comes back as the answer to the request.
    findTin(QStringLiteral("12345678901"));
    ASSERT_TRUE(waitFor("business-error"));
    EXPECT_EQ(textOf("business-error"),
              QStringLiteral("Проверьте ИНН: 10 цифр у организации, 12 — у ИП и самозанятого"));
    EXPECT_TRUE(item("step-tin")) << "the step stays";
    findTin(QStringLiteral("7701234567"));
    ASSERT_TRUE(waitFor("org-ooo:7701234567"));
    EXPECT_FALSE(item("business-error")) << "the next step clears the error";
    tap("org-other-tin");
    ASSERT_TRUE(item("step-tin"));
    EXPECT_EQ(fieldText("tin-field"), QStringLiteral("7701234567")) << "the field keeps its text";
}

TEST_F(BusinessVerificationTest, CandidatesShowFormSourceAndDirectorByTheirRules) {
    // An empty object means that no verification has begun, so the screen opens on the TIN step.
    answerVerify("GET", "/catalog/v1/biz/verify", TestJson::object());
    // Each candidate covers one rule. The first is a sole trader with a head, who is not listed as
    // director, and has no source, so the default is shown. The second is a company with both
    // given. The third has an unknown form, which gets the general word, and no active field,
    // which counts as inactive.
    answerVerify(
        "POST", "/catalog/v1/biz/verify/inn",
        {{"step", "choose_org"},
         {"candidates",
          {{{"id", "c1"}, {"form", "ip"}, {"inn", "1"}, {"name", "ИП Иванов"}, {"head", "Иванов"}, {"active", true}},
           {{"id", "c2"},
            {"form", "ooo"},
            {"inn", "2"},
            {"name", "ООО «Ромашка»"},
            {"head", "Петров"},
            {"source", "ЕГРЮЛ"},
            {"active", true}},
           {{"id", "c3"}, {"form", "zz"}, {"inn", "3"}, {"name", "Союз"}}}}});
    start(Mode::server);
    showVerification();
    ASSERT_TRUE(waitFor("tin-field"));
    ASSERT_TRUE(orvel::test::spinUntil([&] { return item("tin-find")->property("label") == QStringLiteral("Найти"); }));
    findTin(QStringLiteral("12345"));
    ASSERT_TRUE(waitFor("org-c1"));
    EXPECT_EQ(backend.http().requestsTo("/catalog/v1/biz/verify/inn").last().json()["inn"], "12345")
        << "sent as typed, whatever its length";
    EXPECT_EQ(textOf("org-lines", item("org-c1")), QStringLiteral("ИП Иванов\nИсточник: ФНС"));
    EXPECT_EQ(textOf("org-lines", item("org-c2")),
              QStringLiteral("ООО «Ромашка»\nРуководитель: Петров\nИсточник: ЕГРЮЛ"));
    EXPECT_EQ(headingOf("org-c3"), QStringLiteral("Организация · ИНН 3"));
    EXPECT_EQ(noteOf("org-c3"), QStringLiteral("не действует"));
    EXPECT_TRUE(item("org-choose", item("org-c1")));
    EXPECT_FALSE(item("org-choose", item("org-c3"))) << "an inactive candidate cannot be chosen";
}

TEST_F(BusinessVerificationTest, WhileARequestRunsTheTinIsNotSentAgainAndALateReplyChangesNothing) {
    answerVerify("GET", "/catalog/v1/biz/verify", TestJson::object());
    answerVerify("POST", "/catalog/v1/biz/verify/inn",
                 {{"step", "choose_org"}, {"candidates", {{{"id", "c1"}, {"form", "ooo"}, {"active", true}}}}}, true);
    // The counting client shows when a reply has reached the screen's code, which the backend
    // alone cannot tell.
    start(Mode::server, {countingCatalog()});
    showVerification();
    // The client is made when the provider is first read, so the pointer may still be null during
    // the first checks. The one reply handed on is the fetch made on opening.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return catalog && catalog->handed() == 1; }, 10000));
    qml.settle();
    retype(QStringLiteral("tin-field"), QStringLiteral("7701234567"));
    QTest::keyClick(qml.window.get(), Qt::Key_Return);
    qml.settle();
    EXPECT_EQ(item("tin-find")->property("label").toString(), QStringLiteral("Ищем в ФНС…"));
    // Return and the button are both tried while the first search is open; neither may start
    // another.
    QTest::keyClick(qml.window.get(), Qt::Key_Return);
    tap("tin-find");
    // Counted where the client is called, so a repeated search would show at once, before it could
    // reach the backend.
    EXPECT_EQ(catalog->started(), 2) << "the fetch and one TIN";
    // The request has to be at the backend before the release, or there would be no held reply to
    // let go.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return requestsTo("/catalog/v1/biz/verify/inn") == 1; }, 10000));
    backend.http().releaseHeld();
    ASSERT_TRUE(waitFor("org-c1"));

    answerVerify("POST", "/catalog/v1/biz/verify/org", {{"step", "confirm_person"}}, true);
    tap("org-choose", item("org-c1"));
    ASSERT_TRUE(orvel::test::spinUntil([&] { return requestsTo("/catalog/v1/biz/verify/org") == 1; }, 10000));
    // Goes back to the TIN step while the choice is still unanswered, which makes its reply out of
    // date.
    tap("org-other-tin");
    ASSERT_TRUE(item("step-tin"));
    // The abandoned request must not keep the button busy.
    EXPECT_EQ(item("tin-find")->property("label").toString(), QStringLiteral("Найти"));
    backend.http().releaseHeld();
    // The fetch, the TIN and the choice make three. Without this wait the checks below could pass
    // simply because the late reply had not arrived yet.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return catalog->handed() == 3; }, 10000));
    qml.settle();
    EXPECT_TRUE(item("step-tin")) << "the reply to the superseded choice is dropped";
    EXPECT_FALSE(item("step-person"));
}

TEST_F(BusinessVerificationTest, ServiceRefusalsShowTheirTextAndOtherFailuresTheConnectionText) {
    answerVerify("GET", "/catalog/v1/biz/verify", TestJson::object());
    // A refusal that brings a message is shown in the service's own words.
    backend.http().route(
        "POST", "/catalog/v1/biz/verify/inn",
        TestResponse::json(422, {{"error", {{"code", "inn_invalid"}, {"message", "ИНН не найден в ФНС"}}}}));
    start(Mode::server);
    showVerification();
    ASSERT_TRUE(waitFor("tin-field"));
    ASSERT_TRUE(orvel::test::spinUntil([&] { return item("tin-find")->property("label") == QStringLiteral("Найти"); }));
    findTin(QStringLiteral("7701234567"));
    ASSERT_TRUE(waitFor("business-error"));
    EXPECT_EQ(textOf("business-error"), QStringLiteral("ИНН не найден в ФНС"));

    // The status is 200, but the step is a number instead of text. A reply that cannot be read is
    // treated like a failed connection.
    answerVerify("POST", "/catalog/v1/biz/verify/inn", {{"step", 3}});
    findTin(QStringLiteral("7701234567"));
    // Waits for the new text rather than for the item, because the error of the first attempt may
    // still be on screen.
    ASSERT_TRUE(orvel::test::spinUntil(
        [&] { return textOf("business-error") == QStringLiteral("Нет связи с сервером, попробуйте ещё раз"); }, 10000));
    EXPECT_TRUE(item("step-tin")) << "the previous state stays";
}

TEST_F(BusinessVerificationTest, AnUnknownStepIsShownAsInProgressNotAsVerified) {
    // The gold badge is there to mislead: with a step the screen does not know, it must not lead
    // to the verified look.
    answerVerify("GET", "/catalog/v1/biz/verify", {{"step", "bank_review"}, {"badge", "gold"}});
    start(Mode::server);
    showVerification();
    ASSERT_TRUE(waitFor("step-status"));
    EXPECT_EQ(headingOf("step-status"), QStringLiteral("Проверка идёт"));
    EXPECT_EQ(statusText(), QStringLiteral("Мы напишем в чат, когда проверка закончится."));
    EXPECT_FALSE(item("step-status")->property("highlight").toBool());
    EXPECT_FALSE(item("step-tin"));
    // Plans are requested only once the verification is done.
    EXPECT_EQ(requestsTo("/catalog/v1/biz/plans"), 0);
}

TEST_F(BusinessVerificationTest, VerifiedGoldShowsItsCardAndAsksPlansForItsSectorAlone) {
    answerVerify("GET", "/catalog/v1/biz/verify", {{"step", "done"}, {"badge", "gold"}, {"sector", "beauty"}});
    // The prices cover the rules for the heading: 0 is free, 590.9 loses its fraction and shows as
    // 590, and a negative price reads as by agreement. Only the plan with a positive price can be
    // subscribed to. The number 30 among the included items is shown as text.
    backend.http().route("GET", "/catalog/v1/biz/plans",
                         TestResponse::json(200, {{"plans",
                                                   {{{"key", "start"}, {"title", "Старт"}, {"month_rub", 0}},
                                                    {{"key", "lite"},
                                                     {"title", "Лайт"},
                                                     {"month_rub", 590.9},
                                                     {"for", "Мастер"},
                                                     {"includes", {"галочка", 30}}},
                                                    {{"key", "pro"}, {"title", "Про"}, {"month_rub", -1}}}}}));
    start(Mode::server);
    showVerification();
    ASSERT_TRUE(waitFor("step-status"));
    EXPECT_EQ(headingOf("step-status"), QStringLiteral("Золотая галочка"));
    EXPECT_EQ(statusText(), QStringLiteral("Организация проверена"));
    EXPECT_TRUE(item("step-status")->property("highlight").toBool());
    ASSERT_TRUE(waitFor("plan-lite"));
    // The whole query is compared, so a form sent along with the sector would fail.
    EXPECT_EQ(backend.http().requestsTo("/catalog/v1/biz/plans").last().query, QByteArray("sector=beauty"));
    EXPECT_TRUE(item("plan-lite")->property("highlight").toBool()) << "lite is recommended when the reply names none";
    EXPECT_EQ(headingOf("plan-lite"), QStringLiteral("Лайт · 590 ₽ в месяц"));
    EXPECT_EQ(textOf("plan-lines", item("plan-lite")), QStringLiteral("Мастер\n· галочка\n· 30"));
    EXPECT_EQ(headingOf("plan-pro"), QStringLiteral("Про · по договору"));
    EXPECT_FALSE(item("plan-subscribe", item("plan-pro")));
    EXPECT_FALSE(item("plan-subscribe", item("plan-start")));
    EXPECT_TRUE(item("plan-subscribe", item("plan-lite")));
}

TEST_F(BusinessVerificationTest, AFailedPlansRequestLeavesOnlyTheGap) {
    // No sector here, so the plans are asked for by the organisation's form instead. The badge
    // text, when given, takes the place of the usual status line.
    answerVerify("GET", "/catalog/v1/biz/verify",
                 {{"step", "done"}, {"badge_text", "Проверено ФНС"}, {"org", {{"form", "ip"}}}});
    backend.http().route("GET", "/catalog/v1/biz/plans", TestResponse::json(500, TestJson::object()));
    start(Mode::server, {countingCatalog()});
    showVerification();
    ASSERT_TRUE(waitFor("step-status"));
    EXPECT_EQ(headingOf("step-status"), QStringLiteral("Проверено"));
    EXPECT_EQ(statusText(), QStringLiteral("Проверено ФНС"));
    // The verification and the plans make two; a failure is counted as well, so this wait ends
    // although the plans never come.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return catalog->handed() == 2; }, 10000));
    qml.settle();
    EXPECT_EQ(backend.http().requestsTo("/catalog/v1/biz/plans").last().query, QByteArray("form=ip"));
    // The placeholder stays where the plans would be, and the verified status above it is not
    // disturbed.
    EXPECT_TRUE(item("plans-waiting"));
    EXPECT_FALSE(item("plan-lite"));
}

TEST_F(BusinessVerificationTest, PlanPricesFollowTheLanguage) {
    EXPECT_EQ(planPriceText(1490), QStringLiteral("1 490 ₽"));
    // The fourth value is the monthly price in roubles and the fifth the plan's title.
    EXPECT_EQ(planTitle({QString(), {}, QStringLiteral("b"), 14900, QStringLiteral("Бизнес"), 0}),
              QStringLiteral("Бизнес · 14 900 ₽ в месяц"));
    AppStrings::setCurrent(AppStrings::english());
    const QString english = planPriceText(1490);
    const QString free = planTitle({QString(), {}, QStringLiteral("s"), 0, QStringLiteral("Start"), 0});
    // The texts are taken first and Russian is restored before the comparisons. In English the
    // currency sign moves to the front and the thousands are split by a comma.
    AppStrings::setCurrent(AppStrings::russian());
    EXPECT_EQ(english, QStringLiteral("₽1,490"));
    EXPECT_EQ(free, QStringLiteral("Start · free"));
}

// The found organisation's card and the plans stay inside the column on a wide and a narrow window.
TEST_F(BusinessVerificationTest, TheFoundCardAndThePlansStayInsideTheColumnWideAndNarrow) {
    for (const QSize size : {QSize(1400, 900), QSize(700, 900)}) {
        SCOPED_TRACE(size.width());
        // The second pass needs a fresh start. The window is closed before the provider scope is
        // dropped, because the screen in it works on that scope; with the scope gone, the
        // verification begins again at the TIN step.
        qml.close();
        scope.reset();
        start(Mode::demo);
        showScreen("BusinessVerificationScreen", {}, size);
        ASSERT_TRUE(waitFor("tin-field"));
        ASSERT_TRUE(
            orvel::test::spinUntil([&] { return item("tin-find")->property("label") == QStringLiteral("Найти"); }));
        findTin(QStringLiteral("123456789012"));
        QQuickItem* self = waitFor(QStringLiteral("org-self_employed:123456789012"));
        ASSERT_TRUE(self);
        // An empty list means that nothing sticks out of the column. It is checked at two steps,
        // as the organisation cards and the plans are not on screen together at this point.
        EXPECT_EQ(pastTheColumn(), QStringList());
        tap("org-choose", self);
        ASSERT_TRUE(waitFor("step-person"));
        tap("person-confirm");
        QQuickItem* education = waitFor(QStringLiteral("activity-null|education"));
        ASSERT_TRUE(education);
        tap("activity-choose", education);
        ASSERT_TRUE(waitFor(QStringLiteral("plan-lite")));
        EXPECT_EQ(pastTheColumn(), QStringList()) << "the plans";
    }
}

}  // namespace
}  // namespace orvel::social
