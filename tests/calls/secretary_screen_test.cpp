// The receptionist screen in a real window: the settings load from and save to the calls service of
// the TLS test backend, the demonstration says it saves nothing, and the cards change state by taps.

#include <gtest/gtest.h>

#include <QTest>

#include "account/session/ProfileProviders.h"
#include "calls/CallsQml.h"
#include "calls/FakeCallRoom.h"
#include "calls/controller/CallProviders.h"
#include "calls/screen/SecretaryScreenModel.h"
#include "calls/secretary/SecretaryInbox.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "data/tls/NetPolicy.h"
#include "design/DesignQmlTypes.h"
#include "design/motion/PageStack.h"
#include "support/AwaitTask.h"
#include "support/BackendPins.h"
#include "support/InMemorySecureStore.h"
#include "support/NoteCardLook.h"
#include "support/QmlHarness.h"
#include "support/QtPrinters.h"
#include "support/SettingsKit.h"
#include "support/TestBackend.h"

namespace orvel::calls {
namespace {

using Json = nlohmann::ordered_json;
using test::spinUntil;

// Drives the settings page with real clicks and keys and reads the result back from the QML items,
// the backend's recorded requests and the inbox. open() does the wiring: with a backend it builds
// a controller first, then it places the providers in a scope, creates the page from QML and waits
// until its model has loaded. Backend routes and stored cards therefore have to be in place before
// open() is called. After that the tests find items by object name through tap(), switchOn() and
// text(), and wait for asynchronous saves before checking.
class SecretaryScreenQml : public test::CallsQml {
protected:
    // The controller is disposed after the base's own teardown, and only if there is one: it stays
    // null in tests that open the page without a backend.
    void TearDown() override {
        CallsQml::TearDown();
        if (controller) controller->dispose();
    }
    // With a backend, the calls client of a controller reaches its calls service.
    // `pushed`: the screen as a page pushed over another, as the program shows it.
    void open(test::TestBackend* backend, bool pushed = false) {
        // Without a backend the controller stays null, and that null goes into the scope below:
        // this is how the page gets its demonstration mode.
        if (backend) {
            CallController::Deps deps;
            deps.api = std::make_shared<CallsApi>(
                backend->httpsOrigin(), []() -> QCoro::Task<QString> { co_return QStringLiteral("tok-bob"); },
                std::shared_ptr<data::HttpClient>(
                    data::httpClientForPolicy(test::backendPins(), backend->httpsOrigin(), time)));
            deps.session = std::make_shared<CallSession>(rooms.factory());
            deps.myUserId = QStringLiteral("bob");
            deps.timers = &time;
            controller = CallController::create(std::move(deps));
        }
        // The page takes what it needs from these overrides. The display name given here is what
        // the save test later finds as "owner_name" in the request body.
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(), callControllerProvider.overrideWithValue(controller),
            secretaryInboxProvider.overrideWithValue(inbox), timersProvider.overrideWithValue(&time),
            account::selfSummaryProvider.overrideWithValue(
                account::SelfSummary{{}, QStringLiteral("bob"), QStringLiteral("Боб"), {}})});
        // Attached before any QML is created, so that the page finds these providers while it is
        // being built.
        scope->attachTo(qml().rootContext());
        // The empty first page gives the stack something to go back to; without it a back swipe
        // would have nowhere to lead and the drag test would prove nothing.
        if (pushed) {
            ASSERT_TRUE(
                create("import QtQuick\nimport Orvel.Design\nimport Orvel.Calls\n"
                       "PageStackView { initialPage: Component { Item {} }\n"
                       "  property Component page: Component { SecretaryScreen { objectName: \"secretary\" } } }\n"));
            ASSERT_TRUE(show({420, 2400}));
            root->property("stack").value<design::PageStack*>()->pushPage(
                root->property("page").value<QQmlComponent*>());
            // The page's parent is the item that the stack slides in. Clicks go to scene
            // positions, so a test may start only when that item rests at x 0.
            ASSERT_TRUE(spinUntil([&] {
                settle();
                QQuickItem* page = item("secretary");
                return page && page->parentItem() && page->parentItem()->x() == 0;
            }));
        } else {
            ASSERT_TRUE(create("import QtQuick\nimport Orvel.Calls\nSecretaryScreen {}\n"));
            ASSERT_TRUE(show({420, 2400}));
        }
        // Loading is asynchronous, so a test that looked earlier could see values from before the
        // stored settings arrived.
        ASSERT_TRUE(spinUntil([&] { return model()->loaded(); }));
        settle();
    }
    // A pushed page is found by its object name, as the root is then the stack; otherwise the page
    // is the root itself.
    SecretaryScreenModel* model() {
        QQuickItem* screen = item("secretary") ? item("secretary") : root;
        return screen->property("model").value<SecretaryScreenModel*>();
    }
    // The assertion leaves only this helper, so after a missing item the test records a failure
    // and goes on with its next line.
    void tap(const QString& name) {
        QQuickItem* i = visible(name);
        ASSERT_TRUE(i) << name.toStdString();
        click(i);
    }
    // A hidden switch reads as off, just like a visible one that is unchecked.
    bool switchOn(const char* key) { return visible(key) && visible(key)->property("checked").toBool(); }
    // The marker keeps a hidden item apart from one that is shown with empty text.
    QString text(const char* name) {
        QQuickItem* i = visible(name);
        return i ? i->property("text").toString() : QStringLiteral("<hidden>");
    }

    // Declared before the controller, which holds its address, and so destroyed after the
    // fixture's pointer to it.
    test::FakeTime time;
    test::FakeRooms rooms;
    test::SettingsKit settings;
    std::shared_ptr<test::InMemorySecureStore> store = std::make_shared<test::InMemorySecureStore>();
    std::shared_ptr<SecretaryInbox> inbox =
        std::make_shared<SecretaryInbox>(store, secretaryInboxKey(QStringLiteral("bob")));
    std::shared_ptr<CallController> controller;
};

// In a wide window the screen keeps to the page column of the other pages (at most 640 wide,
// centred); in a narrow one it spans the window less its margins.
TEST_F(SecretaryScreenQml, TheScreenKeepsToThePageColumn) {
    open(nullptr);
    // One page is resized through all three widths. The cards are expected to be 608 wide at 1400
    // and at 700 (640 - 32) and 388 wide at 420 (420 - 32); being centred, they have 16 on each
    // side.
    for (const int width : {1400, 700, 420}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(show({width, 2400}));
        settle();
        for (const char* name : {"sec-dnd", "sec-preview-card"}) {
            QQuickItem* i = visible(name);
            ASSERT_TRUE(i) << name;
            const QRectF box = sceneRect(i);
            EXPECT_NEAR(box.width(), std::min(width, 640) - 32, 0.5) << name;
            EXPECT_NEAR(box.center().x(), width / 2.0, 0.5) << name;
        }
    }
}

TEST_F(SecretaryScreenQml, SettingsLoadFromTheCallsServiceAndASwitchSavesThemWithTheTypedGreeting) {
    test::TestBackend backend;
    // The delay is stored although "no_answer" is off, and there is no owner name. The first save
    // has to keep the 30 seconds and add the name.
    Json stored = Json::parse(R"({"modes":["dnd"],"after_sec":30,"greeting":"Я на встрече","transcript":false})");
    QList<Json> puts;
    backend.http().route("GET", "/calls/v1/secretary",
                         [&](const test::RecordedRequest&) { return test::TestResponse::json(200, stored); });
    backend.http().route("PUT", "/calls/v1/secretary", [&](const test::RecordedRequest& r) {
        puts << r.json();
        stored = r.json();
        return test::TestResponse::json(200, stored);
    });
    open(&backend);
    EXPECT_TRUE(switchOn("sec-dnd"));
    EXPECT_FALSE(switchOn("sec-busy"));
    EXPECT_FALSE(visible("sec-delay")) << "the delay shows only with the no-answer mode";
    EXPECT_EQ(text("sec-greeting"), QStringLiteral("Я на встрече"));
    // The check returns a description of what is wrong, so comparing it with an empty string
    // prints that description on failure.
    EXPECT_EQ(
        orvel::test::noteCardLookFault(visible("sec-preview-card"), QStringLiteral("Так услышит звонящий"), false),
        QString());
    // The greeting goes between the fixed sentences exactly as typed: no full stop is added after
    // it.
    EXPECT_EQ(text("sec-preview"),
              QStringLiteral("Здравствуйте! Это Орвел, ИИ-ассистент. Я на встрече Я передам ваше сообщение текстом, "
                             "голос не записывается. Скажите, по какому вопросу вы звоните?"));

    click(visible("sec-greeting"));
    // The click may put the cursor anywhere in the text; Ctrl+End moves it to the end, so the "!"
    // is appended.
    QTest::keyClick(window.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, window.get(), Qt::Key_unknown, QStringLiteral("!"), Qt::NoModifier);
    settle();
    // The preview follows the typing before anything is saved. The first recorded PUT already
    // contains "busy", so typing alone sent none.
    EXPECT_TRUE(text("sec-preview").contains(QStringLiteral("Я на встрече!")));
    tap(QStringLiteral("sec-busy"));
    // The request reaching the backend is not enough: the note and the switch are checked only
    // after the model has finished saving.
    ASSERT_TRUE(spinUntil([&] { return puts.size() == 1 && !model()->saving(); }));
    settle();
    // The JSON type keeps insertion order, so this comparison fixes the order of the fields as
    // well as their values.
    EXPECT_EQ(
        puts[0].dump(),
        R"({"modes":["dnd","busy"],"after_sec":30,"greeting":"Я на встрече!","owner_name":"Боб","transcript":false})")
        << "the typed greeting and the profile name go with the switch";
    EXPECT_TRUE(switchOn("sec-busy"));
    EXPECT_EQ(text("sec-note"), QStringLiteral("Сохранено"));

    tap(QStringLiteral("sec-no-answer"));
    ASSERT_TRUE(spinUntil([&] { return puts.size() == 2 && !model()->saving(); }));
    settle();
    EXPECT_TRUE(visible("sec-delay"));
    EXPECT_EQ(text("sec-note"), QStringLiteral("Сохранено"));
}

// On a pushed page a mouse drag on the delay slider moves the slider, never the page: a long drag
// to the right does not swipe the page back.
TEST_F(SecretaryScreenQml, TheDelaySliderDragsOnAPushedPageWithoutSwipingItBack) {
    open(nullptr, true);
    // The slider is shown only while the no-answer mode is on.
    tap(QStringLiteral("sec-no-answer"));
    QQuickItem* slider = visible("sec-delay");
    ASSERT_TRUE(slider);
    const QRectF at = sceneRect(slider);
    // Taken before the drag, since a page that was swiped back could no longer be found by name.
    QQuickItem* frame = item("secretary")->parentItem();
    pointer->drag(QPointF(at.left() + 20, at.center().y()), QPointF(at.right() - 70, at.center().y()), 600);
    settle();
    EXPECT_EQ(model()->afterSec(), 45);
    EXPECT_EQ(frame->x(), 0) << "the page moved with the slider";
    // Two rows are the empty first page and the pushed one.
    EXPECT_EQ(root->property("stack").value<design::PageStack*>()->rowCount(), 2) << "the page was swiped back";
}

TEST_F(SecretaryScreenQml, TheDemonstrationMovesTheSwitchButSaysNothingIsSaved) {
    open(nullptr);
    EXPECT_FALSE(switchOn("sec-dnd"));
    tap(QStringLiteral("sec-dnd"));
    EXPECT_TRUE(switchOn("sec-dnd"));
    EXPECT_EQ(text("sec-note"), QStringLiteral("Показательный режим: настройки не сохраняются."));
}

TEST_F(SecretaryScreenQml, CardsShowWhoCalledAndTapsMarkThemLaterAndDone) {
    SecretaryCard card;
    card.callId = QStringLiteral("c-1");
    card.conversationId = QStringLiteral("dm:alice:bob");
    card.fromUserId = QStringLiteral("alice");
    // A date and time without a zone is local time, so the card shows 09:05 wherever the test
    // runs.
    card.at = QDateTime(QDate(2026, 3, 1), QTime(9, 5));
    card.callerName = QStringLiteral("Вера");
    card.topic = QStringLiteral("Трубы");
    card.urgency = SecretaryUrgency::urgent;
    card.leftMessage = true;
    // Stored before the page opens, so the card is there from the first look.
    test::awaitTask(inbox->add(card));
    open(nullptr);
    EXPECT_FALSE(visible("sec-empty"));
    QQuickItem* tile = visible("sec-card-c-1");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->property("title").toString(), QStringLiteral("Звонил(а) Вера"));
    EXPECT_EQ(tile->property("metaText").toString(), QStringLiteral("09:05"));
    EXPECT_EQ(orvel::test::noteCardLookFault(tile, QStringLiteral("Звонил(а) Вера"), false), QString());
    tap(QStringLiteral("sec-later-c-1"));
    // The tap only starts the change: the test waits for the inbox, then lets the page catch up
    // before reading the tile.
    ASSERT_TRUE(spinUntil([&] { return inbox->items()[0].state == SecretaryCardState::later; }));
    settle();
    // The tile is looked up again by name, so the check does not depend on the old item surviving
    // the inbox change.
    EXPECT_EQ(visible("sec-card-c-1")->property("metaText").toString(), QStringLiteral("09:05 · позже"));
    // The call button takes the card from later straight to done.
    tap(QStringLiteral("sec-call-c-1"));
    ASSERT_TRUE(spinUntil([&] { return inbox->items()[0].state == SecretaryCardState::done; }));
    settle();
    EXPECT_EQ(visible("sec-card-c-1")->property("metaText").toString(), QStringLiteral("09:05 · готово"));
    EXPECT_TRUE(visible("sec-card-c-1")->property("highlighted").toBool());
    // The last argument was false for the fresh card and is true now, in step with the
    // "highlighted" property.
    EXPECT_EQ(orvel::test::noteCardLookFault(visible("sec-card-c-1"), QStringLiteral("Звонил(а) Вера"), true),
              QString());
}

}  // namespace
}  // namespace orvel::calls
