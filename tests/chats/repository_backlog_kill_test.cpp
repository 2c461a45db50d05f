// A device killed (SIGKILL) while it applies a backlog: after every restart its store opens, every
// delivery the server saw acknowledged is stored, and the replay fills in the rest, each message
// once. The device runs as a child copy of this test program (started with ORVEL_BACKLOG_CHILD set),
// talking to the parent's test backend; it is built before main.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
#include <cstdio>

#include "RoadClient.h"
#include "chats/payload/MessagePayload.h"
#include "data/packet/PacketCodec.h"
#include "data/store/UserDatabase.h"
#include "support/StoreTesting.h"

namespace orvel::chats {
namespace {

using test::spinUntil;

// The child: "<folder>|<https origin>|<realtime url>|<root pem file>". It resumes from the sequence
// number kept in the folder, prints each one it stores, and runs until it is killed.
[[noreturn]] void runChild(const QString& spec) {
    static int argc = 1;
    static char name[] = "backlog-child";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QStringList parts = spec.split(u'|');
    QFile pem(parts[3]);
    pem.open(QIODevice::ReadOnly);
    const test::RelayEndpoint endpoint{
        QUrl(parts[1]), QUrl(parts[2]),
        std::make_shared<const data::PinConfig>(QStringList{QString::fromUtf8(pem.readAll())},
                                                QSet<QString>{QStringLiteral("127.0.0.1")})};
    const QString seqFile = parts[0] + QStringLiteral("/seq");
    test::FakeTime time;
    auto bob = std::make_unique<test::Client>(endpoint, time, QStringLiteral("bob"), QStringLiteral("b-dev"), parts[0]);
    QFile kept(seqFile);
    if (kept.open(QIODevice::ReadOnly)) bob->seq = kept.readAll().toLongLong();
    bob->onSeq = [seqFile](qint64 seq) {
        QFile out(seqFile);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(QByteArray::number(seq));
        out.close();
        std::printf("%lld\n", static_cast<long long>(seq));
        std::fflush(stdout);
    };
    bob->connect();
    // Time passes for the child as for a real device, so a lost connection is made again.
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&time] { time.advance(100); });
    clock.start(100);
    app.exec();
    std::_Exit(3);
}

const bool kIsChild = [] {
    const QByteArray spec = qgetenv("ORVEL_BACKLOG_CHILD");
    if (!spec.isEmpty()) runChild(QString::fromUtf8(spec));
    return false;
}();

class BacklogKillTest : public ::testing::Test {
protected:
    BacklogKillTest() {
        backend.enableRelay();
        backend.wss().setTokenUser(QStringLiteral("tok-bob"), QStringLiteral("bob"));
        backend.wss().addDevice(QStringLiteral("bob"), QStringLiteral("b-dev"));
        backend.wss().addDevice(QStringLiteral("alice"), QStringLiteral("a-dev"));
        QFile pem(folder.filePath(QStringLiteral("root.pem")));
        pem.open(QIODevice::WriteOnly);
        pem.write(test::TestBackend::rootPem().toUtf8());
    }

    // Logs `n` more messages from Alice for Bob's device.
    void logMessages(int n) {
        const data::PacketCodec codec;
        for (int i = 0; i < n; ++i, ++logged) {
            const QByteArray packet = codec.encodePacket(payloadToJson(TextPayload{QStringLiteral("№%1").arg(logged)}));
            backend.wss().logDelivery(QStringLiteral("b-dev"),
                                      {{"from", {{"user_id", "alice"}, {"device_id", "a-dev"}}},
                                       {"conversation_id", "dm:alice:bob"},
                                       {"kind", "direct"},
                                       {"client_msg_id", QStringLiteral("m%1").arg(logged).toStdString()},
                                       {"ciphertext", packet.toBase64().toStdString()},
                                       {"server_ts", 1'700'000'000'000 + logged},
                                       {"priority", "normal"}});
        }
    }

    std::unique_ptr<QProcess> startChild() {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVEL_BACKLOG_CHILD"),
                   QStringList{folder.path(), backend.httpsOrigin().toString(), backend.realtimeUrl().toString(),
                               folder.filePath(QStringLiteral("root.pem"))}
                       .join(u'|'));
        child->setProcessEnvironment(env);
        child->start(QCoreApplication::applicationFilePath(), {});
        return child;
    }

    // The stored message ids and the file's integrity, read with the store's own open.
    std::pair<QSet<QString>, QString> storedIds() {
        auto db =
            data::openEncryptedDatabase(data::userDatabasePath(folder.path(), QStringLiteral("bob")), test::kTestDbKey);
        auto read = [&db](data::DbSession& s) {
            QSet<QString> ids;
            for (const data::MessageRow& m : data::selectRows(s, db->messages)) ids.insert(m.id);
            return std::pair{ids,
                             std::get<QString>(s.connection().queryValue(QStringLiteral("PRAGMA integrity_check")))};
        };
        auto out = test::awaitTask(db->run(std::move(read)));
        test::awaitTask(db->close());
        return out;
    }

    test::TestBackend backend;
    QTemporaryDir folder;
    int logged = 0;
};

TEST_F(BacklogKillTest, AKilledDeviceKeepsEveryAcknowledgedDeliveryAndTheReplayFillsInTheRest) {
    constexpr int kRuns = 20;
    constexpr int kPerRun = 300;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        logMessages(kPerRun);
        std::unique_ptr<QProcess> child = startChild();
        // Killed after a random number of committed batches, while the next one is under way.
        const int batches = QRandomGenerator::global()->bounded(1, 3);
        QByteArray printed;
        ASSERT_TRUE(spinUntil(
            [&] {
                printed += child->readAllStandardOutput();
                return printed.count('\n') >= batches || child->state() == QProcess::NotRunning;
            },
            120'000));
        child->kill();
        ASSERT_TRUE(spinUntil([&] { return child->state() == QProcess::NotRunning; }, 10'000));

        const auto [ids, integrity] = storedIds();
        EXPECT_EQ(integrity, QStringLiteral("ok"));
        const int acked = backend.wss().ackedSeq(QStringLiteral("b-dev"));
        for (int i = 0; i < acked; ++i) ASSERT_TRUE(ids.contains(QStringLiteral("m%1").arg(i))) << i << " of " << acked;
        EXPECT_LE(ids.size(), logged);
    }

    // A last run to the end: nothing lost, nothing twice.
    std::unique_ptr<QProcess> child = startChild();
    ASSERT_TRUE(spinUntil([&] { return backend.wss().ackedSeq(QStringLiteral("b-dev")) == logged; }, 60'000));
    child->kill();
    ASSERT_TRUE(spinUntil([&] { return child->state() == QProcess::NotRunning; }, 10'000));
    const auto [ids, integrity] = storedIds();
    EXPECT_EQ(integrity, QStringLiteral("ok"));
    EXPECT_EQ(ids.size(), logged);
}

}  // namespace
}  // namespace orvel::chats
