#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "ServerBuild.h"
#include "support/BuildPaths.h"
#include "support/MediaServer.h"
#include "support/Requirement.h"

namespace orvel::test {
namespace {

// The demo program (no server) of this build.
QString demoProgram() { return besideTestProgram(ORVEL_PROGRAM_PATH); }

QJsonObject preferences(const QTemporaryDir& data) {
    QFile file(data.filePath(QStringLiteral("preferences.json")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The share of pixels that differ between two grabs of the same screen.
double differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 1.0;
    qint64 differ = 0;
    for (int y = 0; y < a.height(); y += 2) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); x += 2) {
            const int d = std::abs(qGray(pa[x]) - qGray(pb[x]));
            differ += d > 24;
        }
    }
    return double(differ) / (double(a.width() / 2) * double(a.height() / 2));
}

// The program ended with status 0 and reported no QML fault.
void expectCleanEnd(ProgramRun& program, const char* when) {
    std::string why;
    EXPECT_TRUE(program.endedCleanly(&why)) << when << ": " << why;
    EXPECT_EQ(program.qmlFaults(), QStringList()) << when;
}

// Skips the onboarding (on a first start) and enters the number, up to the code entry.
void toCodeEntry(ProgramRun& program, Seat& seat, const QString& number, bool firstStart) {
    if (firstStart) {
        ASSERT_TRUE(program.clickUntil(QStringLiteral("Пропустить"), QStringLiteral("Начать")))
            << program.log().toStdString();
        ASSERT_TRUE(program.click(QStringLiteral("Начать")));
    }
    ASSERT_TRUE(program.waitFor(QStringLiteral("Получить код"), kStartBoundMs)) << program.log().toStdString();
    seat.type(number);  // the number field has the focus
    seat.key(QStringLiteral("Return"));
    ASSERT_TRUE(program.waitFor(QStringLiteral("Войти"))) << program.log().toStdString();
}

// Signs in by phone; a new account gives its name (none: an account that has one). With `server`, the
// code must have been asked of it.
void signIn(ProgramRun& program, Seat& seat, const QString& number, const QString& code, const QString& name,
            bool firstStart = true, BackendProgram* server = nullptr) {
    ASSERT_NO_FATAL_FAILURE(toCodeEntry(program, seat, number, firstStart));
    if (server) {
        ASSERT_TRUE(server->waitForRequest(QStringLiteral("POST /id/v1/auth/phone/start "), kStepBoundMs))
            << "the program did not ask the server for a code: a build without its origin";
    }
    seat.type(code);  // the code boxes have the focus; the last digit submits
    if (!name.isEmpty()) {
        ASSERT_TRUE(program.waitFor(QStringLiteral("Дальше"))) << "the name screen of a new account";
        seat.type(name);
        ASSERT_TRUE(program.click(QStringLiteral("Дальше")));
    }
    ASSERT_TRUE(program.waitFor(QStringLiteral("Новый чат"))) << program.log().toStdString();
}

// Both sign in through the screens; Alice finds Bob by his number and writes to him, and Bob opens the
// new chat and reads the text.
void meetInAChat(ProgramRun& a, Seat& alice, ProgramRun& b, Seat& bob, BackendProgram& backend) {
    // The server's code is the number's last four digits.
    ASSERT_NO_FATAL_FAILURE(signIn(a, alice, QStringLiteral("9161234567"), QStringLiteral("4567"),
                                   QStringLiteral("Alisa"), true, &backend));
    ASSERT_TRUE(backend.waitForRequest(QStringLiteral("POST /id/v1/auth/phone/verify"), kStepBoundMs))
        << "the program did not sign in through the server";
    ASSERT_NO_FATAL_FAILURE(
        signIn(b, bob, QStringLiteral("9161234568"), QStringLiteral("4568"), QStringLiteral("Boris"), true, &backend));

    // Alice finds Bob by his number and writes to him.
    ASSERT_TRUE(a.click(QStringLiteral("Новый чат")));
    ASSERT_TRUE(a.click(QStringLiteral("Найти по номеру телефона")));
    ASSERT_TRUE(a.waitFor(QStringLiteral("Найти")));
    alice.type(QStringLiteral("9161234568"));
    ASSERT_TRUE(a.click(QStringLiteral("Найти")));
    ASSERT_TRUE(a.clickBetween(QStringLiteral("Вложение"), QStringLiteral("Эмодзи"))) << a.log().toStdString();
    alice.type(QStringLiteral("Privet, Boris"));
    alice.key(QStringLiteral("Return"));

    // Bob sees a new chat, opens it and reads the text.
    ASSERT_TRUE(b.click(QStringLiteral("Новый собеседник"), kStartBoundMs)) << b.log().toStdString();
    ASSERT_TRUE(b.waitFor(QStringLiteral("Privet, Boris"))) << b.log().toStdString();
}

// Two programs, each on its own desktop and data folder, sign in through the screens, talk through the
// server, and are closed by their windows' close buttons.
TEST(ProgramOnServer, TwoProgramsSignInTalkAndCloseTheirWindows) {
    const ServerBuild build = ServerBuild::find();
    ORVEL_REQUIRE(build.problem.isEmpty(), build.problem.toStdString());
    Seat alice;
    ORVEL_REQUIRE(alice.problem().isEmpty(), alice.problem().toStdString());
    Seat bob;
    ORVEL_REQUIRE(bob.problem().isEmpty(), bob.problem().toStdString());
    BackendProgram backend(build);
    ASSERT_TRUE(backend.problem().isEmpty()) << backend.problem().toStdString();
    QTemporaryDir aliceData;
    QTemporaryDir bobData;
    ProgramRun a(alice, build.program, aliceData.path());
    ProgramRun b(bob, build.program, bobData.path());
    ASSERT_TRUE(a.started() && b.started());

    ASSERT_NO_FATAL_FAILURE(meetInAChat(a, alice, b, bob, backend));
    ASSERT_TRUE(b.clickBetween(QStringLiteral("Вложение"), QStringLiteral("Эмодзи")));
    bob.type(QStringLiteral("Privet, Alisa"));
    bob.key(QStringLiteral("Return"));
    ASSERT_TRUE(a.waitFor(QStringLiteral("Privet, Alisa"), kStartBoundMs)) << a.log().toStdString();

    ASSERT_TRUE(a.closeWindow());
    ASSERT_TRUE(b.closeWindow());
    expectCleanEnd(a, "Alice's window closed");
    expectCleanEnd(b, "Bob's window closed");

    // Everything went to the origin the build was made with, through its pinned root.
    const QString host = QStringLiteral("host=127.0.0.1:%1 ").arg(build.port);
    const QStringList requests = backend.requests();
    EXPECT_EQ(requests.filter(QStringLiteral("POST /id/v1/auth/phone/verify ")).size(), 2);
    EXPECT_GE(requests.filter(QStringLiteral("upgrade GET /tvk/v1 ")).size(), 2) << requests.join('\n').toStdString();
    for (const QString& line : requests) {
        if (line.startsWith(QLatin1String("listening on"))) continue;
        EXPECT_TRUE(line.contains(host)) << line.toStdString();
    }
}

// Alice calls Bob from their chat through the server's calls service and the media server; Bob answers
// the ringing call, both talk on the call screen, Alice hangs up and both see the call end.
TEST(ProgramOnServer, TwoProgramsCallEachOtherAndHangUp) {
    const ServerBuild build = ServerBuild::find();
    ORVEL_REQUIRE(build.problem.isEmpty(), build.problem.toStdString());
    MediaServer media;
    ORVEL_REQUIRE_MEDIA_SERVER(media);
    Seat alice;
    ORVEL_REQUIRE(alice.problem().isEmpty(), alice.problem().toStdString());
    Seat bob;
    ORVEL_REQUIRE(bob.problem().isEmpty(), bob.problem().toStdString());
    BackendProgram backend(build, &media);
    ASSERT_TRUE(backend.problem().isEmpty()) << backend.problem().toStdString();
    // The room's wss front is under the server build's root, which LiveKit's library trusts through this.
    QProcessEnvironment trust;
    trust.insert(QStringLiteral("SSL_CERT_FILE"), QDir(build.rootDir).filePath(QStringLiteral("root.pem")));
    QTemporaryDir aliceData;
    QTemporaryDir bobData;
    ProgramRun a(alice, build.program, aliceData.path(), trust);
    ProgramRun b(bob, build.program, bobData.path(), trust);
    ASSERT_TRUE(a.started() && b.started());
    ASSERT_NO_FATAL_FAILURE(meetInAChat(a, alice, b, bob, backend));

    ASSERT_TRUE(a.click(QStringLiteral("Позвонить"))) << a.log().toStdString();
    ASSERT_TRUE(b.waitFor(QStringLiteral("ORVEL · ВХОДЯЩИЙ ЗВОНОК"), kStartBoundMs))
        << b.showingNames() << "\n"
        << b.log().toStdString() << backend.requests().join('\n').toStdString();
    ASSERT_TRUE(b.click(QStringLiteral("Принять"))) << b.log().toStdString();

    // A connected call shows how long it runs (a message's time of day is no "00:ss" but at midnight).
    const QRegularExpression running(QStringLiteral("00:[0-5][0-9]"));
    EXPECT_TRUE(a.waitForMatching(running, kStartBoundMs)) << a.log().toStdString();
    EXPECT_TRUE(b.waitForMatching(running, kStartBoundMs)) << b.log().toStdString();
    EXPECT_FALSE(a.waitFor(QStringLiteral("Вызываю…"), 0));
    EXPECT_FALSE(b.waitFor(QStringLiteral("ORVEL · ВХОДЯЩИЙ ЗВОНОК"), 0));

    // The callee reads why the call ended during the screen's short hold; the caller, who ended it,
    // may be past that hold before the click returns, so its log tells.
    ASSERT_TRUE(a.click(QStringLiteral("Завершить")));
    EXPECT_TRUE(b.waitFor(QStringLiteral("Собеседник завершил звонок"), kStepBoundMs)) << b.log().toStdString();
    EXPECT_TRUE(a.waitForLine(QStringLiteral("call ended: hangUp"))) << a.log().toStdString();
    EXPECT_TRUE(a.waitUntilGone(QStringLiteral("Завершить"))) << a.log().toStdString();
    EXPECT_TRUE(b.waitUntilGone(QStringLiteral("Завершить"))) << b.log().toStdString();

    ASSERT_TRUE(a.closeWindow());
    ASSERT_TRUE(b.closeWindow());
    expectCleanEnd(a, "Alice's window closed after the call");
    expectCleanEnd(b, "Bob's window closed after the call");

    const QStringList requests = backend.requests();
    EXPECT_EQ(requests.filter(QRegularExpression(QStringLiteral("^POST /calls/v1/calls "))).size(), 1)
        << requests.join('\n').toStdString();
    EXPECT_EQ(requests.filter(QRegularExpression(QStringLiteral("^POST /calls/v1/calls/[^/ ]+/join "))).size(), 1);
    EXPECT_GE(requests.filter(QRegularExpression(QStringLiteral("^POST /calls/v1/calls/[^/ ]+/end "))).size(), 1);
}

// The first start shows the splash (frames that move and are not the hello screen under it) and records
// it seen; the next start runs the short splash and ends on the same hello screen.
TEST(ProgramSplash, TheFirstStartShowsTheFullSplashAndTheNextTheShortOne) {
    Seat seat;
    ORVEL_REQUIRE(seat.problem().isEmpty(), seat.problem().toStdString());
    QTemporaryDir data;
    QImage hello;
    for (const char* script : {"full", "short"}) {
        SCOPED_TRACE(script);
        const bool first = hello.isNull();
        ProgramRun run(seat, demoProgram(), data.path());
        ASSERT_TRUE(run.waitForLine(QStringLiteral("first frame drawn"))) << run.log().toStdString();
        ASSERT_TRUE(run.waitForLine(QStringLiteral("splash starts ") + QLatin1String(script)))
            << run.log().toStdString();
        EXPECT_EQ(preferences(data).value(QStringLiteral("splash_seen")).toBool(), !first);
        // Frames until the splash is over: the first start records it seen when it ends; the next one
        // ends on the hello screen the first uncovered.
        QList<QImage> frames;
        auto over = [&] {
            if (first) return preferences(data).value(QStringLiteral("splash_seen")).toBool();
            return !frames.isEmpty() && differing(frames.last(), hello) < 0.05;
        };
        QElapsedTimer timer;
        timer.start();
        while (!over() && timer.elapsed() < kStartBoundMs) {
            frames.append(seat.grab());
            run.log();
        }
        ASSERT_TRUE(over()) << run.log().toStdString();
        ASSERT_TRUE(run.waitFor(QStringLiteral("Пропустить"))) << "the hello screen " << run.log().toStdString();
        if (first) hello = seat.grab();
        int splashFrames = 0;
        int moving = 0;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            if (differing(frames[i], hello) < 0.3) continue;
            ++splashFrames;
            if (i > 0 && differing(frames[i], frames[i - 1]) > 0.001) ++moving;
        }
        EXPECT_GE(splashFrames, 2) << "no frame of the splash differs from the hello screen";
        EXPECT_GE(moving, 1) << "the splash does not move";
        EXPECT_TRUE(preferences(data).value(QStringLiteral("splash_seen")).toBool());
        run.terminate();
        expectCleanEnd(run, script);
    }
}

// SIGTERM while signing in, with a chat open and right after a send: a clean end every time.
TEST(ProgramQuit, SigtermDuringSignInAChatAndASendEndsCleanly) {
    Seat seat;
    ORVEL_REQUIRE(seat.problem().isEmpty(), seat.problem().toStdString());
    QTemporaryDir data;
    const QString number = QStringLiteral("9161234567");
    const QString chat = QStringLiteral("Елена Кузнецова");  // a sample chat of the demo
    {
        ProgramRun run(seat, demoProgram(), data.path());
        ASSERT_NO_FATAL_FAILURE(toCodeEntry(run, seat, number, true));
        seat.type(QStringLiteral("12"));
        run.terminate();
        expectCleanEnd(run, "during sign-in");
    }
    {
        ProgramRun run(seat, demoProgram(), data.path());
        ASSERT_NO_FATAL_FAILURE(signIn(run, seat, number, QStringLiteral("1234"), {}, false));
        ASSERT_TRUE(run.clickUntil(chat, QStringLiteral("Отправить"))) << run.log().toStdString();
        run.terminate();
        expectCleanEnd(run, "with a chat open");
    }
    {
        ProgramRun run(seat, demoProgram(), data.path());
        ASSERT_TRUE(run.clickUntil(chat, QStringLiteral("Отправить"))) << run.log().toStdString();
        ASSERT_TRUE(run.clickBetween(QStringLiteral("Вложение"), QStringLiteral("Эмодзи")));
        seat.type(QStringLiteral("uzhe vyhozhu"));
        seat.key(QStringLiteral("Return"));
        run.terminate();
        expectCleanEnd(run, "right after a send");
    }
}

}  // namespace
}  // namespace orvel::test
