// Two signed-in installations in one process: their chats talk through the TLS test backend's relay,
// the calls service is played by the backend, and the media rooms are either the loopback rooms or
// real LiveKit rooms of the test media server (each such test in a network namespace of its own).

#include <algorithm>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>

#include "calls/CallsArea.h"
#include "calls/CallsQml.h"
#include "calls/FakeSecretaryService.h"
#include "calls/LiveKitRig.h"
#include "calls/controller/CallController.h"
#include "calls/controller/CallProviders.h"
#include "calls/host/CallHost.h"
#include "calls/room/LiveKitCallRoom.h"
#include "calls/room/LoopbackCallRoom.h"
#include "calls/screen/CallScreenModel.h"
#include "calls/secretary/LiveSecretaryService.h"
#include "calls/secretary/SecretaryInbox.h"
#include "calls/secretary/SecretaryProviders.h"
#include "chats/RelayInstallation.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "chats/repository/RepositoryActions.h"
#include "core/hooks/ShellInputs.h"
#include "core/host/AppMessenger.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "data/keys/ConfirmKeyProviders.h"
#include "data/tls/NetPolicy.h"
#include "data/transport/EnqueueSignal.h"
#include "orvel/engine/BinaryMessenger.h"
#include "shell/routing/RouteTable.h"
#include "shell/shell/AppShell.h"
#include "support/CallsService.h"
#include "support/SettingsKit.h"
#include "support/StoreTesting.h"

namespace orvel::calls {
namespace {

using test::awaitTask;
using test::spinUntil;
using Json = nlohmann::ordered_json;

using test::CallsService;
using test::RoomPass;

// One installation: its chats over the relay, its call controller over the calls service and the
// rooms given, and its call host in a provider container of its own.
struct Device : test::RelayInstallation {
    Device(test::TestBackend& backend, test::FakeTime& time, const CallRoomFactory& rooms, QString user,
           std::shared_ptr<SecretaryService> secretary = nullptr, std::vector<ProviderOverride> extra = {})
        : RelayInstallation(backend, time, user, user + QStringLiteral("-dev")) {
        session = std::make_shared<CallSession>(rooms);
        CallController::Deps deps;
        deps.api = std::make_shared<CallsApi>(
            backend.httpsOrigin(), [t = token]() -> QCoro::Task<QString> { co_return t; },
            std::shared_ptr<data::HttpClient>(
                data::httpClientForPolicy(test::backendPins(), backend.httpsOrigin(), time)));
        deps.session = session;
        deps.myUserId = userId;
        deps.sendSignal = [transport = transport](CallSignal signal, QStringList) {
            return data::enqueueSignal(*transport, signal.conversationId, callSignalToJson(signal));
        };
        deps.secretary = std::move(secretary);
        deps.timers = &time;
        controller = CallController::create(std::move(deps));
        made.push_back(controller);
        std::vector<ProviderOverride> overrides{
            callControllerProvider.overrideWithValue(controller), chats::chatRepositoryProvider.overrideWithValue(repo),
            data::confirmKeyProvider.overrideWithValue(std::optional<data::ConfirmKey>())};
        for (ProviderOverride& o : extra) overrides.push_back(std::move(o));
        scope = std::make_unique<ProviderScope>(std::move(overrides));
        container = &scope->container();
        host = std::make_unique<CallHost>(*container, [this](const QString& location) { opened << location; });
    }
    ~Device() {
        host.reset();
        controller->dispose();
        container = nullptr;
        scope.reset();
    }
    CallState state() const { return controller->state(); }

    // Every controller made in this test: a call's last steps hold theirs until they are done.
    static inline std::vector<std::weak_ptr<CallController>> made;

    std::shared_ptr<CallSession> session;
    std::shared_ptr<CallController> controller;
    std::unique_ptr<ProviderScope> scope;  // also the scope of the device's screens
    ProviderContainer* container = nullptr;
    std::unique_ptr<CallHost> host;
    QStringList opened;
};

// A room join on the real media server takes real time; the rest is bound by events.
constexpr int kMediaMs = 60'000;

// The media the two devices meet in.
enum class Media { loopback, livekit };

class TwoDevices : public ::testing::TestWithParam<Media> {
protected:
    TwoDevices() { backend.enableRelay(); }
    // A device's last steps (leaving the room, ending the call on the server) may still run after the
    // device went: they finish here, while the backend and the fake time they use are alive.
    ~TwoDevices() override {
        EXPECT_TRUE(spinUntil(
            [] {
                return std::all_of(Device::made.begin(), Device::made.end(),
                                   [](const std::weak_ptr<CallController>& c) { return c.expired(); });
            },
            kMediaMs))
            << "a call controller still works after its test";
        Device::made.clear();
        test::drainEvents();
    }
    // The rooms of this run; the real ones start the media server, inside the test's own network.
    void startMedia() {
        if (GetParam() == Media::loopback) {
            calls.passes = [](const QString& room, const QString& user) {
                return RoomPass{QStringLiteral("wss://loopback.test/") + room, QStringLiteral("lk-") + user};
            };
            return;
        }
        media = std::make_unique<livekit_rig::MediaServerRig>();
        calls.passes = [this](const QString& room, const QString& user) {
            return RoomPass{media->wssUrl(), media->token(room, user)};
        };
    }
    // Each device its own room client (with synthesized devices for the real one).
    CallRoomFactory roomsOf() {
        if (GetParam() == Media::loopback) return loopback->factory();
        return liveKitCallRoomFactory(std::make_shared<livekit_rig::SynthDevices>());
    }
    void connect(Device& a, Device& b) {
        ASSERT_TRUE(spinUntil(
            [&] { return a.tvk->connected() && b.tvk->connected() && a.host->listening() && b.host->listening(); }));
    }

    // The time first, so it outlives the backend whose last replies may still start a request.
    test::FakeTime time;
    test::TestBackend backend;
    CallsService calls{backend.http()};
    std::shared_ptr<LoopbackRoomRegistry> loopback = LoopbackRoomRegistry::create();
    std::unique_ptr<livekit_rig::MediaServerRig> media;
};

// Outside its own network a test with real rooms runs itself again inside one and ends.
#define START_MEDIA()                                             \
    do {                                                          \
        if (GetParam() == Media::livekit) ORVEL_IN_OWN_NETWORK(); \
        startMedia();                                             \
        if (media) ORVEL_REQUIRE_MEDIA_SERVER(media->server());   \
    } while (false)

// The whole road of a call: the invite goes out after the caller joined its room, the callee rings
// at once (no timer stands between the signal and the ringing, so the incoming screen opens as soon
// as the relay delivers), answers, both are active with live microphones, and a hang-up ends both.
TEST_P(TwoDevices, ACallRingsIsAnsweredGoesActiveOnBothAndEndsForBothOnHangUp) {
    START_MEDIA();
    Device alice(backend, time, roomsOf(), QStringLiteral("alice"));
    Device bob(backend, time, roomsOf(), QStringLiteral("bob"));
    connect(alice, bob);
    const QDateTime start = time.now();

    test::Watched<void> placing(alice.controller->startCall(QStringLiteral("dm:alice:bob"), CallKind::audio));
    ASSERT_TRUE(
        spinUntil([&] { return alice.state() == CallState::ringing && bob.state() == CallState::ringing; }, kMediaMs));
    EXPECT_EQ(time.now(), start) << "the ringing waited on no timer";
    EXPECT_TRUE(placing.done() && !placing.failed());
    EXPECT_EQ(bob.opened, QStringList{QStringLiteral("/call/alice?chat=dm%3Aalice%3Abob&in=1")});
    EXPECT_TRUE(alice.opened.isEmpty()) << "an outgoing call opens nothing by itself";
    EXPECT_TRUE(alice.session->roomConnected()) << "the caller joined before the invite went out";
    EXPECT_FALSE(bob.session->hasRoom());

    awaitTask(bob.controller->acceptCall(), kMediaMs);
    EXPECT_EQ(bob.state(), CallState::active);
    ASSERT_TRUE(spinUntil([&] { return alice.state() == CallState::active; }, kMediaMs));
    EXPECT_TRUE(alice.session->microphoneLive());
    EXPECT_TRUE(bob.session->microphoneLive());
    EXPECT_EQ(time.pendingTimers(), 0) << "no ring timer is left on either side";

    awaitTask(alice.controller->hangUpCall(), kMediaMs);
    EXPECT_EQ(alice.controller->endReason(), CallEndReason::hangUp);
    ASSERT_TRUE(spinUntil([&] { return bob.state() == CallState::ended; }, kMediaMs));
    EXPECT_EQ(bob.controller->endReason(), CallEndReason::remoteEnded);
    EXPECT_FALSE(alice.session->hasRoom());
    EXPECT_FALSE(bob.session->hasRoom());
    ASSERT_TRUE(spinUntil([&] { return calls.ends == 2; })) << "both sides of a one-to-one call post the end";
}

// A video call rings as video on the callee's side and turns both cameras on once answered.
TEST_P(TwoDevices, AVideoCallRingsAsVideoAndBothSeeTheOthersCamera) {
    START_MEDIA();
    Device alice(backend, time, roomsOf(), QStringLiteral("alice"));
    Device bob(backend, time, roomsOf(), QStringLiteral("bob"));
    connect(alice, bob);

    test::Watched<void> placing(alice.controller->startCall(QStringLiteral("dm:alice:bob"), CallKind::video));
    ASSERT_TRUE(spinUntil([&] { return bob.state() == CallState::ringing; }, kMediaMs));
    EXPECT_EQ(bob.opened, QStringList{QStringLiteral("/call/alice?chat=dm%3Aalice%3Abob&video=1&in=1")});
    awaitTask(bob.controller->acceptCall(), kMediaMs);
    ASSERT_TRUE(spinUntil([&] { return alice.state() == CallState::active; }, kMediaMs));
    EXPECT_TRUE(alice.controller->cameraOn());
    EXPECT_TRUE(bob.controller->cameraOn());
    ASSERT_TRUE(spinUntil([&] { return alice.controller->remoteVideo() && bob.controller->remoteVideo(); }, kMediaMs))
        << "each sees the other's camera";
    EXPECT_EQ(alice.controller->screenMode(), CallScreenMode::video);
    awaitTask(bob.controller->hangUpCall(), kMediaMs);
    ASSERT_TRUE(spinUntil([&] { return alice.state() == CallState::ended; }, kMediaMs));
    EXPECT_EQ(alice.controller->endReason(), CallEndReason::remoteEnded);
}

// A refusal on the callee's side, or its do-not-disturb, hands the caller to the receptionist.
TEST_P(TwoDevices, ARefusalOrDoNotDisturbHandsTheCallerToTheReceptionist) {
    START_MEDIA();
    struct Case {
        const char* what;
        const char* settings;
        bool rings;
    };
    for (const Case& c : {Case{"declined", R"({"modes":["no_answer"],"after_sec":30,"owner_name":"Боб"})", true},
                          Case{"do not disturb", R"({"modes":["dnd"],"owner_name":"Боб"})", false}}) {
        SCOPED_TRACE(c.what);
        calls.calleeSecretary = Json::parse(c.settings);
        auto secretary = std::make_shared<test::FakeSecretaryService>();
        Device alice(backend, time, roomsOf(), QStringLiteral("alice"), secretary);
        Device bob(backend, time, roomsOf(), QStringLiteral("bob"));
        connect(alice, bob);

        test::Watched<void> placing(alice.controller->startCall(QStringLiteral("dm:alice:bob"), CallKind::audio));
        if (c.rings) {
            ASSERT_TRUE(spinUntil([&] { return bob.state() == CallState::ringing; }, kMediaMs));
            awaitTask(bob.controller->declineCall(), kMediaMs);
            EXPECT_EQ(bob.controller->endReason(), CallEndReason::declined);
        }
        ASSERT_TRUE(spinUntil([&] { return alice.state() == CallState::secretary; }, kMediaMs));
        ASSERT_TRUE(spinUntil([&] { return secretary->runs.size() == 1; })) << "after the cancel and the end went out";
        EXPECT_EQ(secretary->runs[0].call.callId, calls.lastId);
        EXPECT_EQ(secretary->runs[0].settings.ownerName, QStringLiteral("Боб"));
        EXPECT_FALSE(alice.session->hasRoom()) << "the caller left the room";
        secretary->finish();
        ASSERT_TRUE(spinUntil([&] { return alice.state() == CallState::ended; }));
        EXPECT_EQ(alice.controller->endReason(), CallEndReason::secretary);
        if (!c.rings) {
            ASSERT_TRUE(spinUntil([&] { return calls.ends >= 1; })) << "the call is ended on the server";
            EXPECT_EQ(bob.state(), CallState::idle) << "no invite went out";
            EXPECT_TRUE(bob.opened.isEmpty());
        }
        calls.ends = 0;
    }
}

// The receptionist end to end: bob does not answer, alice's receptionist takes over after bob's
// delay and alice types; bob's chat gets the summary and his inbox the card.
TEST_P(TwoDevices, AnUnansweredCallIsTakenByTheCallersReceptionistAndTheCardReachesTheCallee) {
    START_MEDIA();
    calls.calleeSecretary = Json::parse(R"({"modes":["no_answer"],"after_sec":20,"owner_name":"Боб"})");
    auto transcript = std::make_shared<SecretaryTranscript>(&time);
    ProviderContainer* aliceContainer = nullptr;
    LiveSecretaryService::Deps deps;
    deps.transcript = transcript;
    deps.myUserId = QStringLiteral("alice");
    deps.myName = [] { return QStringLiteral("Алиса"); };
    deps.sendCard = [&aliceContainer](SecretaryCard card) {
        return chats::deliverSecretaryCard(*aliceContainer, card.conversationId, secretaryCardText(card),
                                           secretaryCardToJson(card));
    };
    const std::shared_ptr<LiveSecretaryService> receptionist = LiveSecretaryService::create(std::move(deps));
    Device alice(backend, time, roomsOf(), QStringLiteral("alice"), receptionist);
    aliceContainer = alice.container;
    auto bobsStore = std::make_shared<test::InMemorySecureStore>();
    auto bobsInbox = std::make_shared<SecretaryInbox>(bobsStore, secretaryInboxKey(QStringLiteral("bob")));
    Device bob(backend, time, roomsOf(), QStringLiteral("bob"), nullptr,
               {secretaryInboxProvider.overrideWithValue(bobsInbox)});
    connect(alice, bob);
    awaitTask(alice.repo->upsertContact(
        chats::Contact{QStringLiteral("bob"), QStringLiteral("Боб"), std::nullopt, std::nullopt, false, false}));
    awaitTask(alice.repo->ensureDirectChat(QStringLiteral("bob")));

    test::Watched<void> placing(alice.controller->startCall(QStringLiteral("dm:alice:bob"), CallKind::audio));
    ASSERT_TRUE(
        spinUntil([&] { return alice.state() == CallState::ringing && bob.state() == CallState::ringing; }, kMediaMs));
    time.advance(19'999);
    EXPECT_EQ(alice.state(), CallState::ringing);
    time.advance(1);
    ASSERT_TRUE(spinUntil([&] { return transcript->isWaitingForTypedReply(); }));
    EXPECT_EQ(alice.state(), CallState::secretary);
    EXPECT_TRUE(transcript->typedMode());
    EXPECT_TRUE(transcript->lines()[0].text.contains(QStringLiteral("помощник Боб")));
    ASSERT_TRUE(spinUntil([&] { return bob.state() == CallState::ended; })) << "bob's phone stops ringing";

    transcript->submitTypedReply(QStringLiteral("Насчёт ремонта, срочно"));
    ASSERT_TRUE(spinUntil([&] { return alice.state() == CallState::ended; }));
    EXPECT_EQ(alice.controller->endReason(), CallEndReason::secretary);

    const QString summary =
        QStringLiteral("📞 Орвел, ИИ-секретарь: Звонил(а) Алиса.\nВопрос: Ремонта, срочно\nСрочность: срочно");
    auto bobsMessages = [&] {
        QStringList bodies;
        for (const data::MessageRow& m : test::messageRows(bob.repo->database(), QStringLiteral("dm:alice:bob")))
            bodies << m.body;
        return bodies;
    };
    ASSERT_TRUE(spinUntil([&] { return bobsMessages().contains(summary); }))
        << bobsMessages().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(spinUntil([&] { return bobsInbox->items().size() == 1; }));
    const SecretaryInboxItem& item = bobsInbox->items().front();
    EXPECT_EQ(item.card.callId, QStringLiteral("ca11-0001"));
    EXPECT_EQ(item.card.fromUserId, QStringLiteral("alice"));
    EXPECT_EQ(item.card.callerName, QStringLiteral("Алиса"));
    EXPECT_EQ(item.card.urgency, SecretaryUrgency::urgent);
    EXPECT_EQ(item.state, SecretaryCardState::fresh);
    ASSERT_TRUE(spinUntil([&] { return bobsStore->entries.contains(secretaryInboxKey(QStringLiteral("bob"))); }));
}

INSTANTIATE_TEST_SUITE_P(Rooms, TwoDevices, ::testing::Values(Media::loopback, Media::livekit),
                         [](const ::testing::TestParamInfo<Media>& info) {
                             return info.param == Media::loopback ? "loopback" : "livekit";
                         });

// Both devices' call screens side by side in one window, each under its device's provider scope,
// shown as the router shows a page: the route table's arguments handed to the shell's loader.
class TwoDeviceScreens : public TwoDevices, public test::QmlHarness {
protected:
    static void SetUpTestSuite() {
        [[maybe_unused]] volatile auto calls = &qml_register_types_Orvel_Calls;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto foundation = &qml_register_types_Orvel_Core;
        AreaInstall install;
        installCallsArea(install);
    }
    void TearDown() override {
        close();
        shell.reset();
        shellScope.reset();
        setAppMessenger(nullptr);
    }
    // What a device's screens read besides its controller: settings, fake time, the transcript.
    std::vector<ProviderOverride> screenProviders(std::shared_ptr<SecretaryTranscript> transcript) {
        return {settings.override(), timersProvider.overrideWithValue(&time),
                clockProvider.overrideWithValue(std::function<QDateTime()>([this] { return time.now(); })),
                secretaryTranscriptProvider.overrideWithValue(std::move(transcript))};
    }
    void showWindow() {
        setAppMessenger(messenger.appSide());
        shellScope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(), sessionStateProvider.overrideWithValue(AuthState::signedIn()),
            localStoreStateProvider.overrideWithValue(LocalStoreState::Ready)});
        // The screen loader finds the registered screens through the shell.
        shell = std::make_unique<shell::AppShell>(shellScope->container(), &qml());
        ASSERT_TRUE(create("import QtQuick\nRow {}\n"));
        ASSERT_TRUE(show({840, 860}));
    }
    // The device's call screen for `location`, in a QML context under the device's scope.
    CallScreenModel* openScreen(Device& device, const QString& location) {
        const std::optional<shell::RoutePage> page = shell::RouteTable::application().resolve(location);
        EXPECT_TRUE(page) << location.toStdString();
        if (!page) return nullptr;
        auto* context = new QQmlContext(qml().rootContext(), root);
        device.scope->attachTo(context);
        QQmlComponent component(&qml());
        component.setData("import QtQuick\nimport Orvel.Shell\nScreenLoader { width: 420; height: 860 }\n",
                          QUrl(QStringLiteral("qrc:/test/Page.qml")));
        QObject* made = component.createWithInitialProperties(
            {{QStringLiteral("screen"), page->screen}, {QStringLiteral("screenArguments"), page->screenArguments}},
            context);
        auto* loader = qobject_cast<QQuickItem*>(made);
        EXPECT_TRUE(loader) << component.errorString().toStdString();
        if (!loader) return nullptr;
        loader->setParent(root);
        loader->setParentItem(root);
        loader->setObjectName(device.userId);
        settle();
        QQuickItem* screen = item("callScreen", loader);
        return screen ? screen->property("model").value<CallScreenModel*>() : nullptr;
    }
    QQuickItem* screenOf(const Device& device) { return item("callScreen", item(device.userId.toUtf8().constData())); }
    QString text(const Device& device, const char* name) {
        QQuickItem* screen = screenOf(device);
        QQuickItem* i = screen ? visible(name, screen) : nullptr;
        return i ? i->property("text").toString() : QStringLiteral("<hidden>");
    }
    void tap(const Device& device, const char* name) {
        QQuickItem* screen = screenOf(device);
        QQuickItem* i = screen ? visible(name, screen) : nullptr;
        ASSERT_TRUE(i) << device.userId.toStdString() << ": " << name;
        click(i);
    }
    // Lets the relay, the rooms and the screens catch up until `done`.
    bool until(const std::function<bool()>& done) {
        return spinUntil(
            [&] {
                settle();
                return done();
            },
            kMediaMs);
    }

    engine::EngineMessenger messenger;
    test::SettingsKit settings{QJsonObject{{"language", "ru"}}};
    std::unique_ptr<ProviderScope> shellScope;
    std::unique_ptr<shell::AppShell> shell;
};

// The screens go before the devices whose scopes they live under.
struct ScreensFirst {
    test::QmlHarness& harness;
    ~ScreensFirst() { harness.closeScene(); }
};

// The road with clicks: alice's chat button opens her screen, which calls; bob's screen opens for the
// ringing call as his call host asks; his "Принять" makes both active; alice's "Завершить" ends both,
// and bob's screen tells him so and closes 1.5 s later.
TEST_P(TwoDeviceScreens, ACallPlacedAndAnsweredOnTheScreensEndsOnBoth) {
    START_MEDIA();
    Device alice(backend, time, roomsOf(), QStringLiteral("alice"), nullptr,
                 screenProviders(std::make_shared<SecretaryTranscript>(&time)));
    Device bob(backend, time, roomsOf(), QStringLiteral("bob"), nullptr,
               screenProviders(std::make_shared<SecretaryTranscript>(&time)));
    ScreensFirst screensFirst{*this};
    connect(alice, bob);
    awaitTask(alice.repo->upsertContact(
        chats::Contact{QStringLiteral("bob"), QStringLiteral("Боб"), std::nullopt, std::nullopt, false, false}));
    awaitTask(bob.repo->upsertContact(
        chats::Contact{QStringLiteral("alice"), QStringLiteral("Алиса"), std::nullopt, std::nullopt, false, false}));
    showWindow();

    CallScreenModel* caller = openScreen(alice, QStringLiteral("/call/bob?chat=dm%3Aalice%3Abob&video=1"));
    ASSERT_TRUE(caller);
    ASSERT_TRUE(until([&] { return bob.opened.size() == 1; })) << "bob's phone rings";
    EXPECT_EQ(text(alice, "call-header"), QStringLiteral("ORVEL · ВИДЕОЗВОНОК"));
    EXPECT_TRUE(until([&] { return text(alice, "call-status") == QStringLiteral("Вызываю…"); }));
    EXPECT_EQ(text(alice, "call-title"), QStringLiteral("Боб"));
    EXPECT_FALSE(visible("accept", screenOf(alice))) << "the caller is never offered to answer";

    CallScreenModel* callee = openScreen(bob, bob.opened[0]);
    ASSERT_TRUE(callee);
    EXPECT_EQ(text(bob, "call-header"), QStringLiteral("ORVEL · ВХОДЯЩИЙ ВИДЕОЗВОНОК"));
    EXPECT_TRUE(until([&] { return text(bob, "call-title") == QStringLiteral("Алиса"); }));
    tap(bob, "accept");
    ASSERT_TRUE(until([&] { return alice.state() == CallState::active && bob.state() == CallState::active; }));
    EXPECT_TRUE(until([&] { return caller->videoLayout() && callee->videoLayout(); }));
    EXPECT_EQ(text(alice, "call-status"), QStringLiteral("00:00"));

    tap(alice, "hang-up");
    EXPECT_TRUE(caller->closed());
    ASSERT_TRUE(until([&] { return bob.state() == CallState::ended; }));
    EXPECT_EQ(bob.controller->endReason(), CallEndReason::remoteEnded);
    EXPECT_TRUE(until([&] { return text(bob, "call-status") == QStringLiteral("Собеседник завершил звонок"); }));
    EXPECT_FALSE(callee->closed());
    time.advance(CallScreenModel::kCloseDelayMs);
    settle();
    EXPECT_TRUE(callee->closed());
}

// bob's "Отклонить" hands alice to her receptionist: her screen says who answers.
TEST_P(TwoDeviceScreens, ADeclineOnTheCalleesScreenPutsTheReceptionistOnTheCallersScreen) {
    START_MEDIA();
    calls.calleeSecretary = Json::parse(R"({"modes":["no_answer"],"after_sec":30,"owner_name":"Боб"})");
    auto secretary = std::make_shared<test::FakeSecretaryService>();
    Device alice(backend, time, roomsOf(), QStringLiteral("alice"), secretary,
                 screenProviders(std::make_shared<SecretaryTranscript>(&time)));
    Device bob(backend, time, roomsOf(), QStringLiteral("bob"), nullptr,
               screenProviders(std::make_shared<SecretaryTranscript>(&time)));
    ScreensFirst screensFirst{*this};
    connect(alice, bob);
    showWindow();

    CallScreenModel* caller = openScreen(alice, QStringLiteral("/call/bob?chat=dm%3Aalice%3Abob"));
    ASSERT_TRUE(caller);
    ASSERT_TRUE(until([&] { return bob.opened.size() == 1; }));
    CallScreenModel* callee = openScreen(bob, bob.opened[0]);
    ASSERT_TRUE(callee);
    EXPECT_EQ(text(bob, "call-header"), QStringLiteral("ORVEL · ВХОДЯЩИЙ ЗВОНОК"));
    tap(bob, "decline");
    EXPECT_TRUE(callee->closed());
    ASSERT_TRUE(until([&] { return alice.state() == CallState::secretary; }));
    EXPECT_TRUE(until([&] { return text(alice, "call-status") == QStringLiteral("Отвечает Орвел — ИИ-секретарь"); }));
    ASSERT_TRUE(until([&] { return secretary->runs.size() == 1; }));
    tap(alice, "hang-up");
    EXPECT_EQ(secretary->stops, 1) << "the hang-up stops the receptionist";
    EXPECT_TRUE(caller->closed());
}

INSTANTIATE_TEST_SUITE_P(Rooms, TwoDeviceScreens, ::testing::Values(Media::loopback, Media::livekit),
                         [](const ::testing::TestParamInfo<Media>& info) {
                             return info.param == Media::loopback ? "loopback" : "livekit";
                         });

}  // namespace
}  // namespace orvel::calls
