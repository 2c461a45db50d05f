// Two signed-in installations in one process: their chats talk through the TLS test backend's relay,
// the calls service is played by the backend, and the media rooms are the loopback rooms.

#include <gtest/gtest.h>

#include "calls/FakeSecretaryService.h"
#include "calls/controller/CallController.h"
#include "calls/controller/CallProviders.h"
#include "calls/host/CallHost.h"
#include "calls/room/LoopbackCallRoom.h"
#include "calls/secretary/LiveSecretaryService.h"
#include "calls/secretary/SecretaryInbox.h"
#include "chats/RelayInstallation.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "chats/repository/RepositoryActions.h"
#include "data/keys/ConfirmKeyProviders.h"
#include "data/tls/NetPolicy.h"
#include "data/transport/EnqueueSignal.h"
#include "support/StoreTesting.h"

namespace orvel::calls {
namespace {

using test::awaitTask;
using test::spinUntil;
using Json = nlohmann::ordered_json;

// The calls service: one call at a time, members from the conversation, tickets for the loopback rooms.
struct CallsService {
    explicit CallsService(test::TestHttpsServer& http) {
        http.route("POST", "/calls/v1/calls", [this](const test::RecordedRequest& r) {
            const Json body = r.json();
            const QString conversation = QString::fromStdString(body["conversation_id"].get<std::string>());
            record = {{"call_id", "ca11-0001"},
                      {"room", "room-1"},
                      {"kind", body["kind"]},
                      {"conversation_id", conversation.toStdString()},
                      {"created_by", userOf(r).toStdString()},
                      {"members", Json::array()}};
            for (const QString& id : conversation.mid(3).split(QLatin1Char(':')))
                record["members"].push_back(id.toStdString());
            Json ticket = ticketFor(userOf(r));
            if (calleeSecretary) ticket["secretary"] = *calleeSecretary;
            return test::TestResponse::json(200, ticket);
        });
        http.route("GET", "/calls/v1/calls/ca11-0001",
                   [this](const test::RecordedRequest&) { return test::TestResponse::json(200, record); });
        http.route("POST", "/calls/v1/calls/ca11-0001/join", [this](const test::RecordedRequest& r) {
            return test::TestResponse::json(200, ticketFor(userOf(r)));
        });
        http.route("POST", "/calls/v1/calls/ca11-0001/end", [this](const test::RecordedRequest& r) {
            ++ends;
            record["ended"] = true;
            endedBy << userOf(r);
            return test::TestResponse::json(200, Json::object());
        });
    }
    static QString userOf(const test::RecordedRequest& r) {
        return QString::fromUtf8(r.header("authorization")).remove(QStringLiteral("Bearer tok-"));
    }
    Json ticketFor(const QString& user) const {
        Json ticket = record;
        ticket["livekit_url"] = "wss://loopback.test/room-1";
        ticket["token"] = ("lk-" + user).toStdString();
        ticket["identity"] = user.toStdString();
        return ticket;
    }

    Json record;
    std::optional<Json> calleeSecretary;
    int ends = 0;
    QStringList endedBy;
};

// One installation: its chats over the relay, its call controller over the calls service and the
// shared loopback rooms, and its call host in a provider container of its own.
struct Device : test::RelayInstallation {
    Device(test::TestBackend& backend, test::FakeTime& time, std::shared_ptr<LoopbackRoomRegistry> rooms, QString user,
           std::shared_ptr<SecretaryService> secretary = nullptr, std::vector<ProviderOverride> extra = {})
        : RelayInstallation(backend, time, user, user + QStringLiteral("-dev")) {
        session = std::make_shared<CallSession>(rooms->factory());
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
        std::vector<ProviderOverride> overrides{
            callControllerProvider.overrideWithValue(controller), chats::chatRepositoryProvider.overrideWithValue(repo),
            data::confirmKeyProvider.overrideWithValue(std::optional<data::ConfirmKey>())};
        for (ProviderOverride& o : extra) overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        host = std::make_unique<CallHost>(*container, [this](const QString& location) { opened << location; });
    }
    ~Device() {
        host.reset();
        controller->dispose();
        container.reset();
    }
    CallState state() const { return controller->state(); }

    std::shared_ptr<CallSession> session;
    std::shared_ptr<CallController> controller;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<CallHost> host;
    QStringList opened;
};

class TwoDevices : public ::testing::Test {
protected:
    TwoDevices() { backend.enableRelay(); }
    void connect(Device& a, Device& b) {
        ASSERT_TRUE(spinUntil(
            [&] { return a.tvk->connected() && b.tvk->connected() && a.host->listening() && b.host->listening(); }));
    }

    test::TestBackend backend;
    test::FakeTime time;
    CallsService calls{backend.http()};
    std::shared_ptr<LoopbackRoomRegistry> rooms = LoopbackRoomRegistry::create();
};

TEST_F(TwoDevices, ACallRingsIsAnsweredGoesActiveOnBothAndEndsForBothOnHangUp) {
    Device alice(backend, time, rooms, QStringLiteral("alice"));
    Device bob(backend, time, rooms, QStringLiteral("bob"));
    connect(alice, bob);

    test::Watched<void> placing(alice.controller->startCall(QStringLiteral("dm:alice:bob"), CallKind::audio));
    ASSERT_TRUE(spinUntil([&] { return alice.state() == CallState::ringing && bob.state() == CallState::ringing; }));
    EXPECT_TRUE(placing.done() && !placing.failed());
    EXPECT_EQ(bob.opened, QStringList{QStringLiteral("/call/alice?chat=dm%3Aalice%3Abob&in=1")});
    EXPECT_TRUE(alice.opened.isEmpty()) << "an outgoing call opens nothing by itself";
    EXPECT_EQ(rooms->occupancy(QStringLiteral("wss://loopback.test/room-1")), 1);

    awaitTask(bob.controller->acceptCall());
    EXPECT_EQ(bob.state(), CallState::active);
    ASSERT_TRUE(spinUntil([&] { return alice.state() == CallState::active; }));
    EXPECT_TRUE(alice.session->microphoneLive());
    EXPECT_TRUE(bob.session->microphoneLive());
    EXPECT_EQ(time.pendingTimers(), 0) << "no ring timer is left on either side";

    awaitTask(alice.controller->hangUpCall());
    EXPECT_EQ(alice.controller->endReason(), CallEndReason::hangUp);
    ASSERT_TRUE(spinUntil([&] { return bob.state() == CallState::ended; }));
    EXPECT_EQ(bob.controller->endReason(), CallEndReason::remoteEnded);
    EXPECT_EQ(rooms->occupancy(QStringLiteral("wss://loopback.test/room-1")), 0);
    ASSERT_TRUE(spinUntil([&] { return calls.ends == 2; })) << "both sides of a one-to-one call post the end";
}

TEST_F(TwoDevices, ADeclineHandsTheCallerToTheReceptionist) {
    auto secretary = std::make_shared<test::FakeSecretaryService>();
    calls.calleeSecretary = Json::parse(R"({"modes":["no_answer"],"after_sec":30,"owner_name":"Боб"})");
    Device alice(backend, time, rooms, QStringLiteral("alice"), secretary);
    Device bob(backend, time, rooms, QStringLiteral("bob"));
    connect(alice, bob);

    test::Watched<void> placing(alice.controller->startCall(QStringLiteral("dm:alice:bob"), CallKind::audio));
    ASSERT_TRUE(spinUntil([&] { return bob.state() == CallState::ringing; }));
    awaitTask(bob.controller->declineCall());
    EXPECT_EQ(bob.controller->endReason(), CallEndReason::declined);
    ASSERT_TRUE(spinUntil([&] { return alice.state() == CallState::secretary; }));
    ASSERT_TRUE(spinUntil([&] { return secretary->runs.size() == 1; })) << "after the cancel and the end went out";
    EXPECT_EQ(secretary->runs[0].call.callId, QStringLiteral("ca11-0001"));
    EXPECT_EQ(secretary->runs[0].settings.ownerName, QStringLiteral("Боб"));
    EXPECT_EQ(rooms->occupancy(QStringLiteral("wss://loopback.test/room-1")), 0) << "the caller left the room";
    secretary->finish();
    ASSERT_TRUE(spinUntil([&] { return alice.state() == CallState::ended; }));
    EXPECT_EQ(alice.controller->endReason(), CallEndReason::secretary);
}

// The receptionist end to end: bob does not answer, alice's receptionist takes over after bob's
// delay and alice types; bob's chat gets the summary and his inbox the card.
TEST_F(TwoDevices, AnUnansweredCallIsTakenByTheCallersReceptionistAndTheCardReachesTheCallee) {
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
    Device alice(backend, time, rooms, QStringLiteral("alice"), receptionist);
    aliceContainer = alice.container.get();
    auto bobsStore = std::make_shared<test::InMemorySecureStore>();
    auto bobsInbox = std::make_shared<SecretaryInbox>(bobsStore, secretaryInboxKey(QStringLiteral("bob")));
    Device bob(backend, time, rooms, QStringLiteral("bob"), nullptr,
               {secretaryInboxProvider.overrideWithValue(bobsInbox)});
    connect(alice, bob);
    awaitTask(alice.repo->upsertContact(
        chats::Contact{QStringLiteral("bob"), QStringLiteral("Боб"), std::nullopt, std::nullopt, false, false}));
    awaitTask(alice.repo->ensureDirectChat(QStringLiteral("bob")));

    test::Watched<void> placing(alice.controller->startCall(QStringLiteral("dm:alice:bob"), CallKind::audio));
    ASSERT_TRUE(spinUntil([&] { return alice.state() == CallState::ringing && bob.state() == CallState::ringing; }));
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

}  // namespace
}  // namespace orvel::calls
