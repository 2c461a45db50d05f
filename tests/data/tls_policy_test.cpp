/*
 * Checks which URLs the client may reach at all, and that a connection it does try is accepted
 * only under the pinned CA roots, for HTTP and WebSocket alike. The first tests work on URLs and
 * PEM text alone. The later ones talk to local servers and read their connection and request
 * counters, which tell a refusal before any socket from a handshake that was tried and failed.
 * Timeouts run on a fake clock that the test moves by hand. The last tests feed connection types
 * into the online status and watch which changes it passes on.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "NetFixture.h"
#include "data/net/OnlineStatus.h"
#include "data/tls/NetPolicy.h"
#include "data/tls/PinConfig.h"

namespace orvel::data {
namespace {

using test::apiFailureOf;
using test::awaitTask;
using test::TestBackend;
using test::TestJson;
using test::TestResponse;

TEST(NetPolicy, ModeOfAUrl) {
    const auto config = std::make_shared<const PinConfig>(QStringList{TestBackend::rootPem()},
                                                          pinnedHostsFor(QStringLiteral("https://orvel.example")));
    // One origin gives three hosts: its own name and the same name with rtc. and media. in front.
    EXPECT_EQ(config->hosts(), (QSet<QString>{"orvel.example", "rtc.orvel.example", "media.orvel.example"}));
    struct Case {
        const char* url;
        NetMode mode;
    };
    // A URL is pinned when its scheme is https or wss and its host equals one of the three names.
    // The port does not count, as 8443 shows, nor does letter case, since QUrl lowers the host.
    // There is no match by suffix or prefix: cdn.orvel.example, evilorvel.example and
    // orvel.example.evil are all refused.
    const Case cases[] = {
        {"https://orvel.example/id/v1/me", NetMode::pinned},
        {"wss://rtc.orvel.example/tvk/v1", NetMode::pinned},
        {"https://media.orvel.example:8443/x", NetMode::pinned},
        {"https://ORVEL.example/", NetMode::pinned},
        {"https://cdn.orvel.example/", NetMode::refused},
        {"https://orvel.example.evil/", NetMode::refused},
        {"https://evilorvel.example/", NetMode::refused},
        {"https://other.example/", NetMode::refused},
        {"http://orvel.example/", NetMode::refused},
        {"ws://rtc.orvel.example/tvk/v1", NetMode::refused},
        {"ftp://orvel.example/", NetMode::refused},
        {"http://127.0.0.1:8081/", NetMode::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(netModeFor(QUrl(QString::fromUtf8(c.url)), config), c.mode);
    }
    // Without a pin config even a host that was pinned above is refused, so a build that lacks
    // pins cannot connect.
    EXPECT_EQ(netModeFor(QUrl(QStringLiteral("https://orvel.example/")), PinConfigPtr()), NetMode::refused);
    // An empty host set admits nothing.
    const auto anyHost = std::make_shared<const PinConfig>(QStringList{TestBackend::rootPem()});
    EXPECT_EQ(netModeFor(QUrl(QStringLiteral("https://orvel.example/")), anyHost), NetMode::refused);
    EXPECT_EQ(toString(NetMode::pinned), QStringLiteral("NetMode.pinned"));
    EXPECT_EQ(toString(NetMode::refused), QStringLiteral("NetMode.refused"));
}

TEST(NetPolicy, PinConfigFromBuildValues) {
    EXPECT_TRUE(pinnedHostsFor(QString()).isEmpty());
    EXPECT_TRUE(pinnedHostsFor(QStringLiteral("not a url")).isEmpty());
    EXPECT_FALSE(pinConfigFor(QString(), TestBackend::rootPem())) << "no origin, no pins";
    EXPECT_FALSE(pinConfigFor(QStringLiteral("https://orvel.example"), QString())) << "no roots, no pins";

    // The bundle is two PEM blocks in one string. Both have to come out as separate roots, or
    // servers under the second one would be rejected.
    const QString bundle = TestBackend::rootPem() + QStringLiteral("\n") + TestBackend::otherRootPem();
    EXPECT_EQ(splitPemCertificates(bundle).size(), 2);
    // The port and the trailing slash of the origin must not end up in the host names.
    const PinConfigPtr config = pinConfigFor(QStringLiteral("https://orvel.example:8081/"), bundle);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->certificates().size(), 2);
    EXPECT_TRUE(config->hosts().contains(QStringLiteral("rtc.orvel.example")));

    // Turns the constructor's exception into its text; an empty result means that the certificates
    // were accepted.
    const auto errorOf = [](QStringList pems) {
        try {
            PinConfig config(std::move(pems));
        } catch (const std::invalid_argument& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_EQ(errorOf({}), QStringLiteral("нужен хотя бы один сертификат CA"));
    EXPECT_EQ(errorOf({QStringLiteral("MIIB...")}), QStringLiteral("сертификат CA — в формате PEM"));
    // The BEGIN and END markers alone are not enough: a body that is no certificate gets the same
    // message as text without markers.
    EXPECT_EQ(errorOf({QStringLiteral("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n")}),
              QStringLiteral("сертификат CA — в формате PEM"));
    // No hosts are passed here, so a config without hosts can be built; it just admits no URL.
    EXPECT_EQ(errorOf({TestBackend::rootPem()}), QString());
}

// Talks to each backend face through a client that pins only the test root and 127.0.0.1.
TEST(NetPolicy, TlsMatrix) {
    struct Case {
        const char* name;
        TestBackend::Options options;
        bool accepted;
        const char* code = "";  // of the failure: a certificate that is not ours is named as such
    };
    // The TLS 1.2 case presents a good certificate, so its failure must carry the general network
    // code and not blame the certificate.
    const Case cases[] = {
        {"pinned root, right name", {TestBackend::Leaf::trusted, false}, true},
        {"another root", {TestBackend::Leaf::otherRoot, false}, false, "certificate"},
        {"wrong host name", {TestBackend::Leaf::wrongName, false}, false, "certificate"},
        {"TLS 1.2 only", {TestBackend::Leaf::trusted, true}, false, "network"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new backend for each case, as the options are given at construction and the counters
        // below have to start from zero.
        TestBackend backend(c.options);
        backend.http().route("GET", "/ping", TestResponse::json(200, {{"pong", true}}));
        test::ClientKit kit;
        auto api = kit.client(backend.httpsOrigin());
        if (c.accepted) {
            EXPECT_EQ(awaitTask(api->apiGet(QStringLiteral("/ping")))["pong"], true);
            EXPECT_EQ(backend.http().requests().size(), 1);
            continue;
        }
        // Status 0 stands for a failure without any HTTP answer, which holds for both codes; the
        // code alone tells them apart.
        const ApiException e = apiFailureOf(api->apiGet(QStringLiteral("/ping")));
        EXPECT_EQ(e.status(), 0);
        EXPECT_EQ(e.code(), QString::fromLatin1(c.code));
        if (e.code() == QLatin1String("certificate")) {
            EXPECT_EQ(e.message(), QStringLiteral("Нет сертификата Orvel для защищённого соединения (ADR-0014)"));
            EXPECT_EQ(apiErrorText(e, QStringLiteral("ru")), e.message()) << "the screens show the pin text";
        } else {
            // A failure other than the certificate gets the general offline text, so the user is
            // not sent looking for a certificate problem.
            EXPECT_EQ(apiErrorText(e, QStringLiteral("ru")), QStringLiteral("Нет связи. Проверьте интернет."));
        }
        // Exactly 1 also shows that the failed handshake was not repeated.
        EXPECT_EQ(backend.http().connectionCount(), 1) << "the handshake was tried";
        EXPECT_TRUE(backend.http().requests().isEmpty()) << "no request after a failed handshake";
    }
}

TEST(NetPolicy, RefusedUrlsNeverConnect) {
    TestBackend backend;
    backend.http().route("GET", "/ping", TestResponse::json(200, TestJson::object()));
    test::ClientKit kit;
    const QString port = QString::number(backend.http().port());
    // Both URLs lead to the port where the backend really listens, so the zero connections at the
    // end come from the refusal and not from a dead address. The first has the pinned host but
    // plain http, the second has https but the name localhost, which is not the pinned 127.0.0.1.
    for (const QString& base : {QStringLiteral("http://127.0.0.1:") + port + QLatin1Char('/'),
                                QStringLiteral("https://localhost:") + port + QLatin1Char('/')}) {
        SCOPED_TRACE(base.toStdString());
        auto api = kit.client(QUrl(base));
        const ApiException e = apiFailureOf(api->apiGet(QStringLiteral("/ping")));
        EXPECT_EQ(e.code(), QStringLiteral("network"));
        EXPECT_EQ(e.message(), QStringLiteral("Нет связи. Проверьте интернет."));
    }
    // A pinned client handed a URL outside its pins refuses it too, whoever builds the request.
    auto pinned = pinnedHttpClient(kit.pins, kit.time);
    // start hands back an exchange even for a refused URL and the refusal comes out of head(), so
    // only that wait stands inside the try.
    auto stray = pinned->start(HttpRequest{"GET",
                                           QUrl(QStringLiteral("https://localhost:") + port + QStringLiteral("/ping")),
                                           {{"Authorization", "Bearer tok-1"}},
                                           std::nullopt});
    try {
        awaitTask(stray->head());
        ADD_FAILURE() << "sent";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::refused);
    }
    // Covers the two API calls and the stray request together: none of them opened a socket, so
    // the bearer token was not sent either.
    EXPECT_EQ(backend.http().connectionCount(), 0);

    // The refusing client fails at once with the no-certificate text of the current language.
    RefusingHttpClient refusing([] { return QStringLiteral("en"); });
    auto exchange = refusing.start(HttpRequest{"GET", QUrl(QStringLiteral("https://x.example/")), {}, std::nullopt});
    try {
        awaitTask(exchange->head(), 0);
        ADD_FAILURE() << "not refused";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::refused);
        EXPECT_EQ(e.message(), QStringLiteral("No Orvel certificate for a secure connection (ADR-0014)"));
        EXPECT_EQ(e.url(), QUrl(QStringLiteral("https://x.example/")));
    }
}

TEST(NetPolicy, ConnectionThatNeverCompletesFailsAfter15Seconds) {
    QTcpServer silent;  // accepts, then never answers the TLS handshake
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Qt makes these sockets children of the server, which deletes them; the list only shows that
    // a connection has come in.
    QList<QTcpSocket*> accepted;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { accepted.append(silent.nextPendingConnection()); });
    test::ClientKit kit;
    // The 300000 passed here is far above the connect limit, and the call must still end at that
    // limit.
    auto media = kit.client(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort())), 300000);
    test::Watched<Json> call(media->apiGet(QStringLiteral("/media/v1/files/x")));
    // The clock moves only once the TCP connection stands, so what runs out is the wait for the
    // TLS handshake.
    ASSERT_TRUE(test::spinUntil([&] { return !accepted.isEmpty(); }));
    // Tests both sides of the limit: at 14999 ms the call is still waiting, and 1 ms more makes it
    // 15000 and ends it.
    kit.time.advance(kConnectTimeoutMs - 1);
    test::drainEvents();  // what the time moved has run
    EXPECT_FALSE(call.done());
    kit.time.advance(1);
    ASSERT_TRUE(test::spinUntil([&] { return call.done(); }));
    try {
        call.get();
        ADD_FAILURE() << "connected";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("network"));
    }
}

// A pinned channel to the backend's WSS half, collecting what arrives.
struct ChannelProbe {
    // Unlike a client that waits in its constructor, the probe leaves ready() to the test, so a
    // failing handshake can be observed. The closes are counted rather than flagged, which makes a
    // repeated signal visible. The handlers capture this, so a probe must not be moved.
    std::unique_ptr<WebSocketChannel> channel;
    QStringList texts;
    int closedSignals = 0;

    explicit ChannelProbe(std::unique_ptr<WebSocketChannel> c) : channel(std::move(c)) {
        QObject::connect(channel.get(), &WebSocketChannel::textReceived, [this](const QString& t) { texts << t; });
        QObject::connect(channel.get(), &WebSocketChannel::closed, [this] { ++closedSignals; });
    }
};

TEST(NetPolicy, PinnedWebSocketConnector) {
    TestBackend backend;
    backend.wss().pushScript(
        {test::ws::expect(QStringLiteral("hello")), test::ws::welcome(QStringLiteral("u1")), test::ws::close(4003)});
    test::FakeTime time;
    const ConnectorPolicy policy = connectorForPolicy(backend.realtimeUrl(), test::backendPins(), time);
    EXPECT_TRUE(policy.pinned);
    EXPECT_FALSE(policy.plainAllowed);
    ASSERT_TRUE(policy.connector);
    ChannelProbe probe(policy.connector(backend.realtimeUrl(), {QStringLiteral("tvk.v1.json")}));
    awaitTask(probe.channel->ready());
    EXPECT_EQ(probe.channel->protocol(), QStringLiteral("tvk.v1.json"));
    // An empty hello body is enough, since the script waits just for a frame of that type before
    // it sends the welcome.
    probe.channel->sendText(QStringLiteral(R"({"id":1,"hello":{}})"));
    // The close is the last step of the script, so once it is signalled the welcome must already
    // be among the texts.
    ASSERT_TRUE(test::spinUntil([&] { return probe.closedSignals == 1; }));
    ASSERT_EQ(probe.texts.size(), 1);
    EXPECT_EQ(probe.texts[0], QStringLiteral(R"({"id":1,"welcome":{"user_id":"u1"}})"));
    EXPECT_EQ(probe.channel->closeCode(), 4003);
    EXPECT_EQ(backend.wss().connection(0).path, QStringLiteral("/tvk/v1"));
    EXPECT_EQ(backend.wss().connection(0).subprotocol, QStringLiteral("tvk.v1.json"));

    // A connection the server drops without a close frame reports no code.
    backend.wss().pushScript({test::ws::abort()});
    ChannelProbe dropped(policy.connector(backend.realtimeUrl(), {QStringLiteral("tvk.v1.json")}));
    ASSERT_TRUE(test::spinUntil([&] { return dropped.closedSignals > 0; }));
    // The wait above ends at the first signal; draining the events lets a wrongly repeated one
    // arrive before the count is compared with 1.
    test::drainEvents();
    EXPECT_EQ(dropped.closedSignals, 1);
    EXPECT_EQ(dropped.channel->closeCode(), std::nullopt);
}

TEST(NetPolicy, WebSocketRefusals) {
    TestBackend wrongRoot({TestBackend::Leaf::otherRoot, false});
    test::FakeTime time;
    const ConnectorPolicy pinned = connectorForPolicy(wrongRoot.realtimeUrl(), test::backendPins(), time);
    ChannelProbe probe(pinned.connector(wrongRoot.realtimeUrl(), {QStringLiteral("tvk.v1.json")}));
    EXPECT_THROW(awaitTask(probe.channel->ready()), std::runtime_error);
    // A handshake that fails still ends in one closed signal, so a listener need not treat this
    // case apart. The backend counts no WSS connection, as the failure comes before the upgrade.
    EXPECT_EQ(probe.closedSignals, 1);
    EXPECT_EQ(wrongRoot.wss().connectionCount(), 0);
    EXPECT_TRUE(probe.channel->certificateRefused()) << "the channel tells a refused certificate";

    // Refused URLs get a connector that throws at once, before any socket exists.
    for (const char* url : {"ws://127.0.0.1:1/tvk/v1", "wss://elsewhere.example/tvk/v1"}) {
        SCOPED_TRACE(url);
        const ConnectorPolicy refused = connectorForPolicy(QUrl(QString::fromUtf8(url)), test::backendPins(), time,
                                                           [] { return QStringLiteral("ru"); });
        EXPECT_FALSE(refused.pinned);
        // The connector is set even for a refused URL and throws when it is called, so callers
        // need no null check but must expect the exception.
        ASSERT_TRUE(refused.connector);
        try {
            refused.connector(QUrl(QString::fromUtf8(url)), {});
            ADD_FAILURE() << "connected";
        } catch (const TlsPolicyError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("Нет сертификата Orvel для защищённого соединения (ADR-0014)"));
        }
    }
    // A pinned connector asked for a URL outside its pins refuses as well.
    TestBackend good;
    const ConnectorPolicy bound = connectorForPolicy(good.realtimeUrl(), test::backendPins(), time);
    // The check applies to the URL of the call and not just to the one the policy was made for:
    // localhost reaches the same machine, but it is not the pinned name.
    EXPECT_THROW(bound.connector(QUrl(QStringLiteral("wss://localhost:%1/tvk/v1").arg(good.wss().port())), {}),
                 TlsPolicyError);
    EXPECT_EQ(good.wss().connectionCount(), 0);
}

// A connectivity source set by the test: types is the answer to a query, failing makes the query
// throw, and absent reports that there is no service. Changes are sent by emitting changed from
// outside, independently of types.
class FakeTlsConnectivity : public ConnectivitySource {
public:
    QList<ConnectionType> current() override {
        // Counted before the throw, so a failed query still shows up as asked.
        ++asked;
        if (failing) throw std::runtime_error("no service");
        return types;
    }
    bool available() const override { return !absent; }
    QList<ConnectionType> types;
    bool failing = false;
    bool absent = false;
    int asked = 0;
};

TEST(OnlineStatus, FollowsConnectionTypes) {
    using T = ConnectionType;
    FakeTlsConnectivity source;
    source.types = {T::wifi};
    OnlineStatus status(&source);
    // The list starts with the initial status, so the comparison below covers the first value and
    // the changes after it.
    QList<bool> emitted{status.isOnline()};
    QObject::connect(&status, &OnlineStatus::onlineChanged, [&](bool online) { emitted << online; });
    // Starting from true, mobile changes nothing and the first none gives false. The second none
    // and the empty list stay false, mobile next to none gives true because one real connection is
    // enough, and its repeat is silent.
    const QList<QList<T>> changes = {{T::mobile}, {T::none}, {T::none}, {}, {T::mobile, T::none}, {T::mobile, T::none}};
    for (const auto& types : changes) emit source.changed(types);
    EXPECT_EQ(emitted, (QList<bool>{true, false, true}));
    EXPECT_TRUE(status.isOnline());

    FakeTlsConnectivity empty;
    OnlineStatus offline(&empty);
    EXPECT_FALSE(offline.isOnline()) << "an empty list is offline";
}

TEST(OnlineStatus, FailedFirstQueryOrNoServiceCountsAsOnlineAndEnds) {
    struct Case {
        const char* name;
        bool failing;
        bool absent;
        int asked;
    };
    for (const Case& c : {Case{"the first query fails", true, false, 1}, Case{"no service to ask", false, true, 0}}) {
        SCOPED_TRACE(c.name);
        FakeTlsConnectivity source;
        source.failing = c.failing;
        source.absent = c.absent;
        // If this list were used the status would be offline, so online shows that the fallback
        // decided.
        source.types = {ConnectionType::none};
        OnlineStatus status(&source);
        EXPECT_TRUE(status.isOnline());
        EXPECT_EQ(source.asked, c.asked);
        int changes = 0;
        QObject::connect(&status, &OnlineStatus::onlineChanged, [&](bool) { ++changes; });
        // After a failed first query or without a service the status no longer follows the source,
        // so even a clear none leaves it online.
        emit source.changed({ConnectionType::none});
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(status.isOnline());
    }

    // The result depends on the machine, so no value is compared; the test covers just that the
    // platform source can be built and asked.
    QtConnectivitySource platform;  // whatever this machine offers, the status is defined
    OnlineStatus real(&platform);
    SUCCEED() << "platform online: " << real.isOnline();
}

}  // namespace
}  // namespace orvel::data
