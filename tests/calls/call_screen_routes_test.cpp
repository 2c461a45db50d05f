// The call screen as the program opens it: a location resolved by the route table and shown by the
// shell's screen loader, which hands the arguments over after the screen is built. What the route
// says (callee, video, group, incoming) reaches the screen; a screen acts only on its own call.

#include <gtest/gtest.h>

#include "calls/CallsArea.h"
#include "calls/CallsQml.h"
#include "calls/CallsTexts.h"
#include "calls/ControllerRig.h"
#include "calls/controller/CallProviders.h"
#include "calls/room/UnavailableCallRoom.h"
#include "calls/screen/CallScreenModel.h"
#include "calls/secretary/SecretaryProviders.h"
#include "chats/conversation/ChatContacts.h"
#include "chats/listing/ChatListProviders.h"
#include "core/hooks/ShellInputs.h"
#include "core/host/AppMessenger.h"
#include "core/providers/AppProviders.h"
#include "core/text/AppStrings.h"
#include "orvel/engine/BinaryMessenger.h"
#include "shell/routing/RouteTable.h"
#include "shell/shell/AppShell.h"
#include "support/QtPrinters.h"
#include "support/SettingsKit.h"

namespace orvel::calls {
namespace {

using test::CallJson;
using test::ControllerRig;
using test::ScriptedHttp;

// The gaps matter: vera is missing, so a group member without a contact can be tested, and only
// bob has a handle, which the ringing screen shows as its status.
std::vector<chats::Contact> people() {
    return {chats::Contact{QStringLiteral("bob"), QStringLiteral("Боб"), QStringLiteral("@bob"), std::nullopt},
            chats::Contact{QStringLiteral("mama"), QStringLiteral("Мама"), std::nullopt, std::nullopt},
            chats::Contact{QStringLiteral("anna"), QStringLiteral("Анна"), std::nullopt, std::nullopt}};
}

// The entry for g1 supplies the title "Дача" to the live group case, whose route carries no title
// of its own.
std::vector<data::ChatSummary> chatList() {
    data::ChatSummary direct;
    direct.id = QStringLiteral("dm:alice:bob");
    direct.title = QStringLiteral("Боб");
    direct.peerId = QStringLiteral("bob");
    data::ChatSummary group;
    group.id = QStringLiteral("g1");
    group.title = QStringLiteral("Дача");
    group.kind = data::ChatKind::group;
    return {direct, group};
}

// Goes through the application's own route table, so a change in how it parses a location shows up
// here. The check is an EXPECT because ASSERT cannot be used in a function that returns a value;
// an unresolved location then yields an empty map instead of dereferencing nothing.
QVariantMap argumentsOf(const QString& location) {
    const std::optional<shell::RoutePage> page = shell::RouteTable::application().resolve(location);
    EXPECT_TRUE(page && page->screen == QLatin1String("CallScreen")) << location.toStdString();
    return page ? page->screenArguments : QVariantMap();
}

// Fixture for one or more call screens in a single window. A test calls open() with its rig's
// controller and clock, drives the screens through the indexed helpers, and calls closeAll()
// before it opens again.
class CallRouteQml : public test::CallsQml {
protected:
    // The calls area is installed once for the whole suite, before a shell is built, so that
    // CallScreen is registered when a loader asks for it by name.
    static void SetUpTestSuite() {
        AreaInstall install;
        installCallsArea(install);
    }

    // One screen loader per entry of `locations`, side by side; an empty location loads nothing
    // until show() gives it one.
    void open(const QStringList& locations, std::shared_ptr<CallController> controller, test::FakeTime& time) {
        // The application gets a side of a messenger this fixture owns, which is why closeAll()
        // sets it back to null.
        setAppMessenger(messenger.appSide());
        // A null controller here is what makes the screen run as the demonstration. Timers and
        // clock both come from the passed FakeTime, so call durations move only when a test
        // advances it.
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(), sessionStateProvider.overrideWithValue(AuthState::signedIn()),
            localStoreStateProvider.overrideWithValue(LocalStoreState::Ready),
            callControllerProvider.overrideWithValue(std::move(controller)), timersProvider.overrideWithValue(&time),
            clockProvider.overrideWithValue(std::function<QDateTime()>([&time] { return time.now(); })),
            secretaryTranscriptProvider.overrideWithValue(std::make_shared<SecretaryTranscript>(&time)),
            chats::chatContactsProvider.overrideWith([](Ref&, data::StreamSink<std::vector<chats::Contact>> sink) {
                // The contact list is delivered once, as soon as the stream is opened. Nothing has
                // to be kept alive for it, hence the null pointer returned below.
                sink.data(people());
                return std::shared_ptr<void>();
            }),
            chats::chatListStreamProvider.overrideWithValue(
                AsyncValue<std::vector<data::ChatSummary>>::data(chatList()))});
        scope->attachTo(qml().rootContext());
        // The screen loader finds the registered screens through the shell.
        shell = std::make_unique<shell::AppShell>(scope->container(), &qml());
        // Writes a Row with one numbered loader per location. Two locations give loader0 and
        // loader1, fed by the root properties screen0, arguments0, screen1 and arguments1;
        // showScreen() and hideScreen() later write to those same names.
        QByteArray body = "import QtQuick\nimport Orvel.Shell\nRow {\n";
        QVariantMap properties;
        for (int i = 0; i < locations.size(); ++i) {
            const QByteArray n = QByteArray::number(i);
            body += "  property string screen" + n + "\n  property var arguments" + n + "\n";
            // The bindings name the parent because ScreenLoader has a screen property of its own.
            body += "  ScreenLoader { objectName: \"loader" + n + "\"; width: 420; height: 860; screen: parent.screen" +
                    n + "; screenArguments: parent.arguments" + n + " }\n";
            // An empty location sets neither property, so its loader stays empty but keeps its
            // place in the row.
            if (!locations[i].isEmpty()) {
                properties.insert(QStringLiteral("screen") + QString::number(i), QStringLiteral("CallScreen"));
                properties.insert(QStringLiteral("arguments") + QString::number(i), argumentsOf(locations[i]));
            }
        }
        body += "}\n";
        ASSERT_TRUE(create(body, properties));
        // The window is as wide as all loaders together, 840 for two, so buttons on the second
        // screen lie inside it and can be clicked.
        ASSERT_TRUE(show({int(420 * locations.size()), 860}));
        // The order follows the work: the interface settles so the screens get their arguments and
        // act on them, the rig settles so scripted answers reach the controller, and the interface
        // settles again to show the result.
        settle();
        ControllerRig::settle();
        settle();
    }
    void showScreen(int index, const QString& location) {
        // Arguments go in before the screen name, because setting the name starts the loading and
        // the loader must already have this screen's arguments to hand over.
        root->setProperty(("arguments" + QByteArray::number(index)).constData(), argumentsOf(location));
        root->setProperty(("screen" + QByteArray::number(index)).constData(), QStringLiteral("CallScreen"));
        settle();
        ControllerRig::settle();
        settle();
    }
    void hideScreen(int index) {
        // Clearing the name alone unloads the screen. The old arguments stay behind and are
        // replaced by the next showScreen().
        root->setProperty(("screen" + QByteArray::number(index)).constData(), QString());
        settle();
        ControllerRig::settle();
    }
    QQuickItem* screen(int index = 0) {
        // The search starts at the numbered loader, since every call screen has the same object
        // name and a search from the root could return the wrong one.
        return item("callScreen", item(("loader" + QByteArray::number(index)).constData()));
    }
    CallScreenModel* model(int index = 0) {
        QQuickItem* s = screen(index);
        return s ? s->property("model").value<CallScreenModel*>() : nullptr;
    }
    QString text(const char* name, int index = 0) {
        // A missing screen, a missing item and a hidden item all give "<hidden>", so a text
        // comparison fails with a readable value instead of a null dereference.
        QQuickItem* i = screen(index) ? visible(name, screen(index)) : nullptr;
        return i ? i->property("text").toString() : QStringLiteral("<hidden>");
    }
    QQuickItem* button(const char* name, int index = 0) {
        return screen(index) ? visible(name, screen(index)) : nullptr;
    }
    void tap(const char* name, int index = 0) {
        QQuickItem* i = button(name, index);
        // ASSERT leaves only this helper, not the test that called it; a missing button is
        // reported by name and the test carries on.
        ASSERT_TRUE(i) << name;
        click(i);
        ControllerRig::settle();
        settle();
    }
    // The engine goes too: it keeps the shell it first met as its singleton.
    void closeAll() {
        // The interface goes first, then the shell, then the scope whose container the shell was
        // built on. Tests call this between screens and TearDown() calls it again, so each step
        // has to tolerate having been done already.
        close();
        // Objects released with deleteLater() wait for the event loop. Delivering those events now
        // destroys them while the shell and scope still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
        scope.reset();
        setAppMessenger(nullptr);
    }
    void TearDown() override {
        closeAll();
        CallsQml::TearDown();
    }

    engine::EngineMessenger messenger;
    // Fixes the language to Russian, which the literal texts expected in these tests depend on.
    test::SettingsKit settings{QJsonObject{{"language", "ru"}}};
    std::unique_ptr<shell::AppShell> shell;
};

// What each caller of the screen puts in the route, in demo mode (no controller) and with a server.
TEST_F(CallRouteQml, TheRoutesArgumentsReachTheScreen) {
    // One row per way of reaching the screen. The text in from labels a failure through
    // SCOPED_TRACE, and kind stays empty in the demo rows because no request is made there.
    struct Case {
        const char* from;
        QString location;
        bool live;
        QString header, title, status;
        bool cameraOn;
        QString kind;  // the kind the call service was asked for, with a server
    };
    const QString direct = QStringLiteral("?chat=dm%3Aalice%3Abob");
    // The demo group row carries its title in the route, where %D0%94%D0%B0%D1%87%D0%B0 is the
    // UTF-8 encoding of "Дача". The live group row leaves it out and must still show the same
    // title.
    for (const Case& c : {
             Case{"a chat's phone button, demo",
                  QStringLiteral("/call/bob"),
                  false,
                  QStringLiteral("ORVEL · ЗВОНОК"),
                  QStringLiteral("Боб"),
                  QStringLiteral("Соединяем… Звук и видео — с сервером Orvel"),
                  false,
                  {}},
             Case{"a chat's video button, demo",
                  QStringLiteral("/call/bob?video=1"),
                  false,
                  QStringLiteral("ORVEL · ВИДЕОЗВОНОК"),
                  QStringLiteral("Боб"),
                  QStringLiteral("Соединяем… Звук и видео — с сервером Orvel"),
                  true,
                  {}},
             Case{"a history row, demo",
                  QStringLiteral("/call/mama"),
                  false,
                  QStringLiteral("ORVEL · ЗВОНОК"),
                  QStringLiteral("Мама"),
                  QStringLiteral("Соединяем… Звук и видео — с сервером Orvel"),
                  false,
                  {}},
             Case{"a group chat, demo",
                  QStringLiteral("/call/g1?m=anna,vera&title=%D0%94%D0%B0%D1%87%D0%B0"),
                  false,
                  QStringLiteral("ORVEL · ГРУППОВОЙ ЗВОНОК"),
                  QStringLiteral("Дача"),
                  QStringLiteral("Соединяем… Звук и видео — с сервером Orvel"),
                  false,
                  {}},
             Case{"a chat's phone button", QStringLiteral("/call/bob") + direct, true, QStringLiteral("ORVEL · ЗВОНОК"),
                  QStringLiteral("Боб"), QStringLiteral("Вызываю…"), false, QStringLiteral("audio")},
             Case{"a chat's video button", QStringLiteral("/call/bob") + direct + QStringLiteral("&video=1"), true,
                  QStringLiteral("ORVEL · ВИДЕОЗВОНОК"), QStringLiteral("Боб"), QStringLiteral("Вызываю…"), true,
                  QStringLiteral("video")},
             Case{"a group chat", QStringLiteral("/call/g1?chat=g1&m=anna,vera"), true,
                  QStringLiteral("ORVEL · ГРУППОВОЙ ЗВОНОК"), QStringLiteral("Дача"),
                  QStringLiteral("Зову: 2 участника"), false, QStringLiteral("audio")},
         }) {
        SCOPED_TRACE(c.from);
        ControllerRig rig;
        // The service is ready to create a call in the demo rows too, so the empty request list
        // checked below is due to the screen not asking.
        rig.serveCreate(
            QStringLiteral("c1"), std::nullopt,
            c.location.startsWith(QLatin1String("/call/g1")) ? QStringLiteral("g1") : QStringLiteral("dm:alice:bob"));
        open({c.location}, c.live ? rig.controller : nullptr, rig.time);
        ASSERT_TRUE(model());
        EXPECT_EQ(model()->live(), c.live);
        EXPECT_EQ(text("call-header"), c.header);
        EXPECT_EQ(text("call-title"), c.title);
        EXPECT_EQ(text("call-status"), c.status);
        EXPECT_FALSE(button("decline")) << "an outgoing call offers no answer row";
        EXPECT_FALSE(button("accept"));
        ASSERT_TRUE(button("hang-up"));
        ASSERT_TRUE(button("video"));
        // The camera button follows the route's video=1, in the demonstration as well as with a
        // server.
        EXPECT_EQ(button("video")->property("on").toBool(), c.cameraOn);
        const QList<data::HttpRequest> creates = rig.http.requestsTo("POST", QStringLiteral("/calls/v1/calls"));
        if (c.live) {
            ASSERT_EQ(creates.size(), 1) << "the call was placed";
            const CallJson body = CallJson::parse(creates[0].body.value_or(QByteArray()).toStdString());
            EXPECT_EQ(QString::fromStdString(body["kind"].get<std::string>()), c.kind);
            // A group call sends the member list from the route's m parameter, so anna,vera
            // becomes a two-element array; a direct call must leave the field out altogether.
            if (c.location.startsWith(QLatin1String("/call/g1"))) {
                EXPECT_EQ(body["conversation_id"], "g1");
                EXPECT_EQ(body["members"], CallJson::parse(R"(["anna","vera"])"));
                // Anna is found among the contacts, while vera is not and appears under the
                // general word for a participant. She still counts in the status, which says two.
                EXPECT_EQ(model()->memberNames(), (QStringList{QStringLiteral("Анна"), QStringLiteral("Участник")}));
            } else {
                EXPECT_EQ(body["conversation_id"], "dm:alice:bob");
                EXPECT_FALSE(body.contains("members"));
            }
        } else {
            EXPECT_TRUE(rig.http.requests().isEmpty()) << "the demonstration puts nothing on the wire";
        }
        // Closes the screen while this row's rig still exists, and leaves the fixture empty for
        // the next open().
        closeAll();
    }
}

// An incoming video call, whether its route says video or only that it is incoming: the screen
// follows the call's kind, answers with the camera on and shows the video layout once active.
TEST_F(CallRouteQml, AnIncomingVideoCallRingsAsVideoAndAnswersWithTheCamera) {
    // The second location lacks video=1, so the expected video header can only come from the call
    // itself.
    for (const QString& location : {QStringLiteral("/call/bob?chat=dm%3Aalice%3Abob&video=1&in=1"),
                                    QStringLiteral("/call/bob?chat=dm%3Aalice%3Abob&in=1")}) {
        SCOPED_TRACE(location.toStdString());
        ControllerRig rig;
        // The call has to ring before the screen opens: a route with in=1 shows the controller's
        // present call and does not place one.
        rig.ringFromBob("video");
        ASSERT_EQ(rig.controller->state(), CallState::ringing);
        open({location}, rig.controller, rig.time);

        EXPECT_EQ(text("call-header"), QStringLiteral("ORVEL · ВХОДЯЩИЙ ВИДЕОЗВОНОК"));
        EXPECT_EQ(text("call-title"), QStringLiteral("Боб"));
        EXPECT_EQ(text("call-status"), QStringLiteral("@bob"));
        ASSERT_TRUE(button("decline"));
        ASSERT_TRUE(button("to-secretary"));
        ASSERT_TRUE(button("accept"));
        EXPECT_EQ(button("accept")->property("icon").toString(), QStringLiteral("video"));
        EXPECT_TRUE(rig.http.requestsTo("POST", QStringLiteral("/calls/v1/calls")).isEmpty())
            << "an incoming screen places no call";

        tap("accept");
        ASSERT_EQ(rig.controller->state(), CallState::active);
        EXPECT_TRUE(rig.controller->cameraOn());
        // Checks the room session as well as the controller's flag, since the flag alone would not
        // show that the camera was really switched on in the room.
        EXPECT_TRUE(rig.session->cameraLive());
        EXPECT_TRUE(model()->videoLayout());
        ASSERT_TRUE(button("video"));
        EXPECT_TRUE(button("video")->property("on").toBool());
        EXPECT_FALSE(button("accept"));
        closeAll();
    }
}

// The screen hangs up the call it placed: a hang-up during "Соединяем…" of a second call ends that
// call, not the first one that ended before.
TEST_F(CallRouteQml, AHangUpWhileTheSecondCallConnectsEndsThatCall) {
    // One rig serves both calls, so the controller that ended c1 is the one that places c2. That
    // is what could let a stale c1 be ended in place of the new call.
    ControllerRig rig;
    const QString location = QStringLiteral("/call/bob?chat=dm%3Aalice%3Abob");
    rig.serveCreate(QStringLiteral("c1"));
    open({location}, rig.controller, rig.time);
    ASSERT_EQ(rig.controller->state(), CallState::ringing);
    tap("hang-up");
    ASSERT_EQ(rig.controller->state(), CallState::ended);
    EXPECT_TRUE(model()->closed());
    closeAll();

    rig.serveCreate(QStringLiteral("c2"));
    // Holding the answer keeps the controller in connecting: the request for c2 is out, but its
    // reply, with the call's id, has not come back.
    rig.http.hold(QStringLiteral("/calls/v1/calls"));
    open({location}, rig.controller, rig.time);
    ASSERT_EQ(rig.controller->state(), CallState::connecting);
    EXPECT_EQ(text("call-status"), QStringLiteral("Соединяем…"));
    tap("hang-up");
    EXPECT_EQ(rig.controller->state(), CallState::ended);
    EXPECT_EQ(rig.controller->endReason(), CallEndReason::hangUp);
    EXPECT_TRUE(model()->closed());
    // The reply arrives after the hang-up. Only now can the controller learn of c2, and it must
    // end that call on the server instead of joining it.
    rig.http.release();
    ControllerRig::settle();
    EXPECT_EQ(rig.serverEnds(QStringLiteral("c2")), 1) << "the call the server made meanwhile is ended too";
    EXPECT_EQ(rig.rooms.script->created, 1) << "only the first call joined a room";
    // Still one end request for c1, the one from its own hang-up; the second hang-up must not
    // repeat it.
    EXPECT_EQ(rig.serverEnds(QStringLiteral("c1")), 1);
}

// A second screen opened while a call runs shows why it could not call; none of its buttons, nor
// leaving it, reaches the running call.
TEST_F(CallRouteQml, ASecondScreenNeverEndsTheRunningCall) {
    ControllerRig rig;
    const QString location = QStringLiteral("/call/bob?chat=dm%3Aalice%3Abob");
    rig.serveCreate(QStringLiteral("c1"));
    // Only the first loader gets a screen. The second is created empty, so its screen can be
    // opened later without rebuilding the window or disturbing the call.
    open({location, QString()}, rig.controller, rig.time);
    // The other side joining is what turns the ringing call active and starts its timer at 00:00.
    rig.remoteJoins();
    ControllerRig::settle();
    settle();
    ASSERT_EQ(rig.controller->state(), CallState::active);
    EXPECT_EQ(text("call-status", 0), QStringLiteral("00:00"));

    showScreen(1, location);
    ASSERT_TRUE(model(1));
    EXPECT_EQ(text("call-status", 1), QStringLiteral("Не удалось позвонить."));
    // The single create request is the first screen's; the second screen's attempt was refused
    // before it reached the service.
    EXPECT_EQ(rig.http.requestsTo("POST", QStringLiteral("/calls/v1/calls")).size(), 1);
    tap("mic", 1);
    EXPECT_TRUE(rig.controller->microphoneOn()) << "the other screen's microphone is not this one's";
    tap("hang-up", 1);
    // The hang-up closes the second screen's own model while the controller stays active, so the
    // button works for its screen without touching the call.
    EXPECT_TRUE(model(1)->closed());
    EXPECT_EQ(rig.controller->state(), CallState::active);
    // Unloading is tested apart from the button, because a screen being destroyed could also try
    // to end a call on its way out.
    hideScreen(1);
    EXPECT_EQ(rig.controller->state(), CallState::active) << "leaving the second screen leaves the call alone";
    // The fake clock has not been advanced, so the first screen must show exactly 00:00 still.
    EXPECT_EQ(text("call-status", 0), QStringLiteral("00:00"));

    // The screen that placed the call can still end it after all this, and the server hears of it
    // once.
    tap("hang-up", 0);
    EXPECT_EQ(rig.controller->state(), CallState::ended);
    EXPECT_EQ(rig.serverEnds(QStringLiteral("c1")), 1);
}

// Without the room library (the room that stands in for it) the screen says so, for a call placed
// and for one answered.
TEST_F(CallRouteQml, AMissingRoomLibraryHasItsOwnText) {
    // The expected text is read from the same entry the program uses, so rewording it does not
    // break this test.
    const QString unavailable = uiText(call_texts::roomUnavailable);
    {
        // The block ends the first rig's life before the second is made, and closeAll() inside it
        // removes the screen while that rig still exists.
        ControllerRig rig(QStringLiteral("alice"), true, nullptr, unavailableCallRoomFactory());
        rig.serveCreate(QStringLiteral("c1"));
        open({QStringLiteral("/call/bob?chat=dm%3Aalice%3Abob")}, rig.controller, rig.time);
        // The service does create the call here, so the ending comes from the room that cannot be
        // joined and not from a failed request.
        ASSERT_EQ(rig.controller->state(), CallState::ended);
        EXPECT_EQ(text("call-status"), unavailable);
        EXPECT_TRUE(model()->statusIsError());
        closeAll();
    }
    ControllerRig rig(QStringLiteral("alice"), true, nullptr, unavailableCallRoomFactory());
    // The incoming path gets to the room through accept, so the same text is expected after the
    // tap and not on opening.
    rig.ringFromBob();
    open({QStringLiteral("/call/bob?chat=dm%3Aalice%3Abob&in=1")}, rig.controller, rig.time);
    tap("accept");
    EXPECT_EQ(text("call-status"), unavailable);
}

}  // namespace
}  // namespace orvel::calls
