/*
 * Checks the demo answers for assistant requests, the catalogue with its business verification,
 * loyalty cards and the away card. The request service and the catalogue keep state between calls,
 * namely the confirm ids given out and the current verification step, so their tests are sequences
 * in which each call builds on the ones before. Loyalty cards and the away card show sample
 * content only when no server is set. The last test loads the card's QML in an offscreen window
 * and follows a click through to the model's signal.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include "data/demo/AssistantRequests.h"
#include "data/demo/AwayCard.h"
#include "data/demo/CatalogServices.h"
#include "data/demo/LoyaltyCards.h"
#include "data/net/NetProviders.h"
#include "support/AwaitTask.h"
#include "support/QmlHarness.h"
#include "support/QtPrinters.h"

// Pulls the statically linked QML plugin into the test program; the import of Orvel.Data in the
// last test needs it.
Q_IMPORT_QML_PLUGIN(Orvel_DataPlugin)

namespace orvel::data {
using namespace orvel::test;
using Json = nlohmann::ordered_json;

namespace {

// Json is ordered_json here, so the slots keep the order in which they are written. The test with
// reordered slots relies on that.
Json request(const char* intent, Json slotValues) { return {{"intent", intent}, {"slots", std::move(slotValues)}}; }

TEST(DemoRequests, EveryNewRequestNeedsConfirmationAndAConfirmIdFitsOnlyItsRequest) {
    DemoAssistantRequestService service;
    const Json booking = request("booking.create", {{"venue", "Ракушка"}, {"time", "19:30"}});
    const BrainRequestResult first = awaitTask(service.submit(booking, "k:1"));
    // The same request under the same key still gets an id of its own: a repeated key does not
    // bring back the earlier answer.
    const BrainRequestResult second = awaitTask(service.submit(booking, "k:1"));
    ASSERT_EQ(first.status, "needs_confirmation");
    EXPECT_EQ(first.data["expires_in"], 120);
    const QString a = QString::fromStdString(first.data["confirm_id"]);
    const QString b = QString::fromStdString(second.data["confirm_id"]);
    EXPECT_NE(a, b);
    // Both ids work, so asking again does not cancel the first. They are confirmed under another
    // key than the one that earned them, which shows that the key is no part of the match.
    for (const QString& id : {a, b}) {
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(id).hasMatch()) << id.toStdString();
        EXPECT_EQ(awaitTask(service.submit(booking, "k:2", id)).status, "done");
    }
    EXPECT_EQ(awaitTask(service.submit(booking, "k:3", a)).status, "done") << "a confirm id stays valid";
    // Two ordered_json objects with swapped keys compare as unequal, so the service has to match
    // the slots in a way that ignores their order.
    const Json reordered = request("booking.create", {{"time", "19:30"}, {"venue", "Ракушка"}});
    EXPECT_EQ(awaitTask(service.submit(reordered, "k:2", a)).status, "done") << "equal slots, other order";

    // The first differs from the confirmed request in the intent alone, the second in one slot
    // value alone; either is enough to refuse the id.
    for (const Json& other : {request("booking.cancel", {{"venue", "Ракушка"}, {"time", "19:30"}}),
                              request("booking.create", {{"venue", "Ракушка"}, {"time", "20:00"}})}) {
        const BrainRequestResult refused = awaitTask(service.submit(other, "k:2", a));
        EXPECT_EQ(refused.status, "confirm_invalid");
        EXPECT_EQ(refused.data.dump(), R"({"code":"confirm.bad"})");
    }
    // Has the right form but was not given out by this service, so the form alone does not pass.
    EXPECT_EQ(awaitTask(service.submit(booking, "k:2", QStringLiteral("0123456789abcdef"))).status, "confirm_invalid");
}

TEST(DemoRequests, ConfirmIdsAreDrawnFromTheGivenSource) {
    // A counter in place of random numbers: draws of 0 to 15 give the digits 0 to f in turn, one
    // draw for each of the sixteen hex digits.
    quint32 next = 0;
    DemoAssistantRequestService service([&next] { return next++; });
    EXPECT_EQ(awaitTask(service.submit(request("x", {}), "k")).data["confirm_id"], "0123456789abcdef");
}

TEST(DemoCatalog, SearchFiltersBySectorInEitherLanguage) {
    // Captured by reference, so the catalogue sees the later switch to English without being built
    // again.
    QString language = "ru";
    DemoCatalogApi catalog([&language] { return language; });
    // Runs a search and returns the ids in reply order. The query, flags and sort key stay the
    // same, so differences between the results come from the sector or the language.
    auto ids = [&](std::optional<QString> sector) {
        QStringList out;
        const CatalogSearchResult r = awaitTask(catalog.searchCatalog(sector, "ignored", true, true, "price"));
        EXPECT_FALSE(r.ad);
        for (const CatalogEntry& e : r.items) out << e.id;
        return out;
    };
    EXPECT_EQ(ids(std::nullopt), (QStringList{"a", "e", "f"}));
    EXPECT_EQ(ids(QStringLiteral("beauty")), QStringList{"a"});
    EXPECT_EQ(ids(QStringLiteral("freelance")), QStringList{"f"});
    // A sector without entries and a made-up one both give an empty list, not an error.
    EXPECT_EQ(ids(QStringLiteral("auto")), QStringList{});
    EXPECT_EQ(ids(QStringLiteral("nonsense")), QStringList{});
    language = "en";
    EXPECT_EQ(ids(QStringLiteral("beauty")), QStringList{"a"}) << "the sector matches under English too";
    EXPECT_EQ(ids(QStringLiteral("education")), QStringList{"e"});
    EXPECT_EQ(ids(QStringLiteral("auto")), QStringList{});
    EXPECT_EQ(ids(std::nullopt).size(), 3);

    const PlanOffer plans = awaitTask(catalog.fetchBizPlans(std::nullopt, std::nullopt));
    EXPECT_EQ(plans.recommended, "lite");
    QStringList keys;
    for (const BizPlan& p : plans.plans) keys << p.key;
    EXPECT_EQ(keys, (QStringList{"start", "lite", "business", "pro"}));
    EXPECT_EQ(plans.plans[2].title, "Business");
    EXPECT_EQ(catalogSectors("ru").size(), 18u);
    EXPECT_EQ(catalogSectors("en").back(), (std::pair<QString, QString>{"other", "Other"}));
}

TEST(DemoCatalog, VerificationWalksTheStepsByLegalForm) {
    DemoCatalogApi catalog;
    // Before a number is submitted the state equals a default BizVerification.
    EXPECT_EQ(awaitTask(catalog.fetchVerification()), BizVerification{});
    // Eleven digits, ten characters with a letter among them, nothing, and thirteen digits: just
    // the lengths 10 and 12 pass, and only with digits.
    for (const char* bad : {"12345678901", "12345678a0", "", "1234567890123"}) {
        try {
            awaitTask(catalog.submitInn(QString::fromLatin1(bad)));
            ADD_FAILURE() << bad;
        } catch (const VerificationError& e) {
            EXPECT_EQ(e.message(), "Проверьте ИНН: 10 цифр у организации, 12 — у ИП и самозанятого");
        }
    }

    // A self-employed person: no licence for education, done with the badge.
    BizVerification v = awaitTask(catalog.submitInn("  123456789012 "));
    // The spaces around the number are trimmed before the check. Twelve digits may belong to two
    // legal forms, so two candidates are offered, with ids made of the form and the number.
    EXPECT_EQ(v.step, "choose_org");
    EXPECT_EQ(v.inn, "123456789012");
    ASSERT_EQ(v.candidates.size(), 2u);
    EXPECT_EQ(v.candidates[0].id, "self_employed:123456789012");
    EXPECT_EQ(v.candidates[1].form, "ip");
    EXPECT_EQ(v.candidates[1].registrationNumber->size(), 15);
    // The ooo form is not offered for a twelve-digit number. The throw must leave the step and its
    // candidates alone, because the next call chooses from that same list.
    EXPECT_THROW(awaitTask(catalog.chooseOrg("ooo:123456789012")), std::logic_error);
    v = awaitTask(catalog.chooseOrg("self_employed:123456789012"));
    EXPECT_EQ(v.step, "confirm_person");
    EXPECT_TRUE(v.candidates.empty());
    v = awaitTask(catalog.confirmPerson());
    EXPECT_EQ(v.step, "choose_activity");
    ASSERT_EQ(v.activities.size(), 3u);
    EXPECT_FALSE(v.activities[1].code);
    v = awaitTask(catalog.submitActivity(v.activities[1], std::nullopt));
    EXPECT_EQ(v.step, "done");
    EXPECT_EQ(v.badge, "checked");
    EXPECT_EQ(v.badgeText, QStringLiteral("ИНН проверен ФНС, личность подтверждена"));
    EXPECT_EQ(v.sector, QStringLiteral("education"));
    EXPECT_EQ(v.inn, "123456789012");
    // The catalogue keeps the state it last returned, so a later fetch finds the walk where it
    // stopped.
    EXPECT_EQ(awaitTask(catalog.fetchVerification()), v);

    // A company choosing education needs a licence; with one it goes to moderation.
    v = awaitTask(catalog.submitInn("7701234567"));
    // A new number starts the walk afresh, even after done. Ten digits give the company as the one
    // candidate.
    ASSERT_EQ(v.candidates.size(), 1u);
    EXPECT_EQ(v.candidates[0].name, "ООО «Школа Лингва»");
    EXPECT_EQ(v.candidates[0].registrationNumber->size(), 13);
    awaitTask(catalog.chooseOrg("ooo:7701234567"));
    v = awaitTask(catalog.confirmPerson());
    ASSERT_EQ(v.activities.size(), 2u);
    EXPECT_TRUE(v.activities[0].main);
    EXPECT_EQ(v.activities[0].code, QStringLiteral("85.41"));
    // A copy, because v is overwritten by the next reply while this activity is submitted twice.
    const BizActivity education = v.activities[0];
    // An empty licence counts as none. The reply keeps the activities and the organisation, so the
    // same choice can be sent again with a number.
    v = awaitTask(catalog.submitActivity(education, QString()));
    EXPECT_EQ(v.step, "license");
    EXPECT_EQ(v.activities.size(), 2u);
    EXPECT_TRUE(v.org);
    v = awaitTask(catalog.submitActivity(education, QStringLiteral("Л035-01234-77/00123456")));
    // A licence number is not accepted on the spot: the step becomes moderation and there is no
    // badge or badge text yet.
    EXPECT_EQ(v.step, "moderation");
    EXPECT_EQ(v.badge, "");
    EXPECT_FALSE(v.badgeText);
    EXPECT_EQ(v.sector, QStringLiteral("education"));
    // Submitting is still possible from the moderation step, and the new activity replaces the
    // earlier outcome.
    v = awaitTask(catalog.submitActivity({false, QStringLiteral("96.02"), "beauty", "96.02 · Красота"}, std::nullopt));
    EXPECT_EQ(v.step, "done") << "a company outside education needs no licence";
}

TEST(DemoLoyalty, SampleCardsWithoutAServerAndNoneWithOne) {
    // An empty origin stands for no server. The override applies to this container only, so the
    // live one below can use another address.
    ProviderContainer demo({serverConfigProvider.overrideWithValue(ServerConfig::fromOrigin(QString()))});
    const std::vector<LoyaltyCard> cards = awaitTask(demo.readFuture(loyaltyCardsProvider));
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(std::count_if(cards.begin(), cards.end(), [](const LoyaltyCard& c) { return c.joined; }), 3);
    EXPECT_EQ(cards[0], (LoyaltyCard{"fasol", "Фасоль", 870, "Скидка 10 %", true, std::nullopt}));
    EXPECT_EQ(cards[3].note, QStringLiteral("вы были дважды"));
    EXPECT_FALSE(cards[3].joined);

    ProviderContainer live(
        {serverConfigProvider.overrideWithValue(ServerConfig::fromOrigin("https://api.orvel.test"))});
    EXPECT_TRUE(awaitTask(live.readFuture(loyaltyCardsProvider)).empty());
}

TEST(DemoAwayCard, FamilyChatWithTenUnreadWithoutAServer) {
    struct Case {
        bool server;
        const char* chat;
        qint64 unread;
        bool shows;
    };
    // Ten unread is the lowest count that shows the card. The last two rows each break one other
    // condition, a server being set or a different chat, with a count that would be enough.
    const Case cases[] = {
        {false, "family", 47, true}, {false, "family", 10, true}, {false, "family", 9, false},
        {true, "family", 47, false}, {false, "bar", 47, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(showsAwayCard(c.server, c.chat, c.unread), c.shows) << c.chat << " " << c.unread << " " << c.server;
}

TEST(DemoAwayCard, CardTextsAndComingSoonNotices) {
    const AssistantCard ru = demoAwayCard(47, "ru");
    EXPECT_EQ(ru.title, "Пока вас не было");
    EXPECT_EQ(ru.kind, QStringLiteral("summary"));
    EXPECT_EQ(ru.tone, QStringLiteral("info"));
    EXPECT_EQ(ru.sup, QStringLiteral("47 сообщений"));
    ASSERT_EQ(ru.sections.size(), 3u);
    EXPECT_EQ(ru.sections[0].h, "Решили");
    EXPECT_EQ(ru.sections[0].lines.size(), 2u);
    EXPECT_EQ(ru.sections[1].lines[0].n, "Брать ли детей с ночёвкой");
    EXPECT_EQ(ru.sections[2].h, "Ждут от вас");
    EXPECT_EQ(ru.sections[2].lines[0].tone, QStringLiteral("warn"));
    QStringList actions;
    // The star marks a primary action, so one comparison checks ids, order and emphasis together.
    for (const CardAction& a : ru.actions) actions << a.id + (a.primary ? "*" : "");
    EXPECT_EQ(actions, (QStringList{"calendar*", "reply*", "all"}));
    // Another count than above shows that the number in the line under the title comes from the
    // argument.
    const AssistantCard en = demoAwayCard(12, "en");
    EXPECT_EQ(en.title, "While you were away");
    EXPECT_EQ(en.sup, QStringLiteral("12 messages"));
    EXPECT_EQ(en.actions[0].text, "Add to calendar");
    EXPECT_EQ(en.actions[1].text, ru.actions[1].text) << "the reply text exists in Russian only";

    // The quotation marks belong to the language, not just the words around the label.
    EXPECT_EQ(comingSoonNotice("В календарь", "ru"), "«В календарь» — в следующей версии");
    EXPECT_EQ(comingSoonNotice("Read all", "en"), "“Read all” is coming in the next version");
}

// Searches depth first through the visual tree and returns the first item with that objectName,
// root included, or null if there is none. It follows childItems, since an item's visual parent
// need not be its QObject parent. Root must not be null.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

TEST(DemoAwayCard, DrawnOffscreenAndATappedActionAsksForTheNotice) {
    // Declared before the scene and so destroyed after it, as the QML items hold a plain pointer
    // to the model.
    AwayCard model;
    model.setUnread(47);
    test::QmlHarness scene;
    QQuickItem* item =
        scene.create("import Orvel.Data\nAwayCard {}", {{"model", QVariant::fromValue<QObject*>(&model)}},
                     QUrl(QStringLiteral("qrc:/away-test.qml")));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->property("listKey").toString(), "away-card");
    ASSERT_TRUE(scene.show({400, 400}, true));

    QQuickItem* sup = findItem(item, "away-sup");
    ASSERT_TRUE(sup);
    EXPECT_EQ(sup->property("text").toString(), "47 сообщений");
    // Plain text keeps the line from being read as markup.
    EXPECT_EQ(sup->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_GE(item->implicitHeight(), sup->height() + 4);

    // The spy has to exist before the click, since it records only signals sent after it is
    // connected.
    QSignalSpy notices(&model, &AwayCard::noticeRequested);
    QQuickItem* reply = findItem(item, "away-action-all");
    ASSERT_TRUE(reply);
    scene.pointer->click(test::QmlHarness::centre(reply));
    // Runs the event loop until the notice arrives, for 30 seconds at most. The ASSERT also guards
    // the indexing below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.size() == 1; }, 30000));
    EXPECT_EQ(notices[0][0].toString(), "«Читать всё» — в следующей версии");
    EXPECT_EQ(notices[0][1].toInt(), 4000);

    // Calls the model directly, without the scene. One notice from the click plus calendar and
    // reply makes 3, so the unknown id must send none.
    for (const char* id : {"calendar", "reply", "unknown"}) model.activate(QString::fromLatin1(id));
    ASSERT_EQ(notices.size(), 3);
    EXPECT_EQ(notices[1][0].toString(), "«В календарь» — в следующей версии");
    // The text already on screen follows the language through its binding; the item is not created
    // again.
    model.setLanguage("en");
    EXPECT_EQ(sup->property("text").toString(), "47 messages");
}

}  // namespace

}  // namespace orvel::data
