/*
 * Exercises joining a computer to an account by way of a phone, with scripted HTTP answers and a
 * clock the tests move by hand. Two fixtures drive the computer-side and phone-side models
 * directly; a third works the real screens through item names, taps and a grabbed image. A route
 * has to be scripted before the step that sends its request, so most tests set routes, open the
 * model or screen, advance time, wait for the answer and then read the state and the recorded
 * requests.
 */
#include "AccountScreens.h"
#include "ZbarDecode.h"
#include "account/link/ComputerLinkModel.h"
#include "account/link/PhoneLinkModel.h"
#include "account/qr/QrCodeView.h"
#include "core/screens/ScreenRegistry.h"
#include "shell/routing/RouteTable.h"

namespace orvel::test {
namespace {

using account::ComputerLinkModel;
using account::PhoneLinkModel;

// Keys in `extra` override the defaults or add to them: {"expires_in", 30} adds a lifetime,
// {"link_token", ...} swaps the token, and the other fields stay as they are.
TestJson ticketBody(TestJson extra = TestJson::object()) {
    TestJson body = {{"link_id", "L1"},
                     {"link_token", "trialPairKey__9f3c1e7a5b2d8046"},
                     {"code", "12345678"},
                     {"poll_secret", "s"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) body[it.key()] = it.value();
    return body;
}

// The computer's side over the test backend, on fake time.
class ComputerLink : public AccountWorld {
protected:
    // Attaching the model is what requests the ticket, so the start route must be in place before
    // attach(). Tests script the poll route before calling this. An ASSERT inside a helper returns
    // from the helper alone; the test body still runs on.
    void open(TestJson extra = TestJson::object()) {
        route("POST", "/id/v1/devices/link/start", TestResponse::json(200, ticketBody(extra)));
        startSettled();
        screen = std::make_unique<ComputerLinkModel>();
        screen->attach(*container);
        ASSERT_TRUE(spinUntil([&] { return screen->hasTicket(); }));
    }
    // Counts polls as they reach the backend, answered or held, over the whole test; a new code
    // does not reset it.
    int polls() { return int(requestsTo("/id/v1/devices/link/poll").size()); }
    // Moves time by `ms` and lets the polls that fired get their answers.
    void tick(qint64 ms) {
        // Advancing the clock fires the timer, but the answer still needs the event loop, hence
        // the wait. Its result is dropped, so tests assert the outcome themselves. It does not
        // suit held answers, which would use up the whole time limit.
        time.advance(ms);
        spinUntil([&] { return !screen->polling(); }, 2000);
    }

    // Tests may reset it midway to close the screen. As a member of the derived fixture it is
    // destroyed before the base fixture's members.
    std::unique_ptr<ComputerLinkModel> screen;
};

TEST_F(ComputerLink, TheServersLifetimeEndsPollingWithTheExpiredText) {
    route("POST", "/id/v1/devices/link/poll", TestResponse::json(200, {{"status", "pending"}}));
    open({{"expires_in", 30}});
    EXPECT_EQ(screen->code(), QStringLiteral("1234 5678"));
    // The token sits after '#', the part of a URL that browsers do not send to the server.
    EXPECT_EQ(screen->qrText(), QStringLiteral("https://orvel.app/link#trialPairKey__9f3c1e7a5b2d8046"));
    // Polls go out every 2 s, at 2, 4, ... 28 s, which makes 14 by the end of the loop.
    for (int i = 0; i < 14; ++i) tick(2000);
    EXPECT_EQ(polls(), 14);
    // 28000 + 1999 = 29999 ms, one short of the 30 s lifetime, so no error may show yet; the next
    // millisecond reaches 30000 and expires the code.
    tick(1999);
    EXPECT_EQ(screen->error(), QString());
    tick(1);
    EXPECT_EQ(screen->error(), QStringLiteral("Код устарел."));
    EXPECT_FALSE(screen->pollTimerRunning());
    // Counted after the expiry because a poll is also due at exactly 30 s; the test leaves open
    // whether that one is sent.
    const int before = polls();
    tick(10000);
    EXPECT_EQ(polls(), before) << "no polls after expiry";
}

TEST_F(ComputerLink, GoneDimsTheCodeAndANewCodeStartsOver) {
    route("POST", "/id/v1/devices/link/poll", TestResponse::json(410, {{"error", "gone"}}));
    open();
    tick(2000);
    EXPECT_EQ(screen->error(), QStringLiteral("Время вышло или вход отклонён."));
    EXPECT_TRUE(screen->hasTicket()) << "the code stays, dimmed";
    EXPECT_FALSE(screen->pollTimerRunning());
    EXPECT_TRUE(screen->expiryTimerRunning()) << "a failure does not stop the expiry timer";
    // This ticket names no lifetime, so the model's own one applies; 2 s + 120 s must be past its
    // end.
    tick(120000);
    EXPECT_EQ(screen->error(), QStringLiteral("Код устарел.")) << "the expiry replaces the shown failure";

    // Replaced before the new code is requested, otherwise its polls would get the 410 again and
    // stop.
    route("POST", "/id/v1/devices/link/poll", TestResponse::json(200, {{"status", "pending"}}));
    screen->startDeviceLink();
    ASSERT_TRUE(spinUntil([&] { return screen->hasTicket(); }));
    EXPECT_EQ(screen->error(), QString());
    EXPECT_TRUE(screen->pollTimerRunning());
    EXPECT_EQ(requestsTo("/id/v1/devices/link/start").size(), 2);
}

TEST_F(ComputerLink, AnApprovalWithoutTokensIsIgnoredAndARealOneSignsIn) {
    // A status word without tokens is not enough to sign in; the model must treat it like a
    // pending answer.
    route("POST", "/id/v1/devices/link/poll", TestResponse::json(200, {{"status", "approved"}}));
    open();
    tick(2000);
    tick(2000);
    EXPECT_EQ(polls(), 2) << "polling goes on";
    EXPECT_EQ(screen->error(), QString());
    EXPECT_TRUE(account::phoneStepOf(state()));

    // The reverse of the first answer: tokens and ids but no status field, which shows that the
    // tokens decide, not the word.
    route("POST", "/id/v1/devices/link/poll",
          TestResponse::json(
              200, {{"access_token", "a1"}, {"refresh_token", "r1"}, {"user_id", "u1"}, {"device_id", "d1"}}));
    tick(2000);
    ASSERT_TRUE(spinUntil([&] { return account::signedInOf(state()) != nullptr; }));
    EXPECT_FALSE(screen->pollTimerRunning());
    EXPECT_FALSE(screen->expiryTimerRunning());
    // Checks the stored token as well as the state.
    EXPECT_EQ(storedAccess(), QStringLiteral("a1"));
}

TEST_F(ComputerLink, ASlowServerNeverSeesOverlappingPolls) {
    TestResponse held = TestResponse::json(200, {{"status", "pending"}});
    // The request is recorded but its answer waits until releaseHeld(), which keeps a poll in
    // flight for as long as the test needs.
    held.holdHead = true;
    route("POST", "/id/v1/devices/link/poll", held);
    open();
    time.advance(2000);
    ASSERT_TRUE(spinUntil([&] { return polls() == 1; }));
    // Four more intervals pass (8000 / 2000) while the first poll is open, and each of them must
    // send nothing.
    time.advance(8000);
    barrier();
    EXPECT_EQ(polls(), 1);
    EXPECT_TRUE(screen->polling());
    backend.http().releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return !screen->polling(); }));
    // The timer survived the skipped intervals, so one more interval after the release brings the
    // second poll.
    time.advance(2000);
    EXPECT_TRUE(spinUntil([&] { return polls() == 2; }));
    backend.http().releaseHeld();
}

TEST_F(ComputerLink, AnswersForAnOlderCodeOrAClosedScreenAreDropped) {
    TestResponse held = TestResponse::json(410, {{"error", "gone"}});
    held.holdHead = true;
    route("POST", "/id/v1/devices/link/poll", held);
    open();
    time.advance(2000);
    ASSERT_TRUE(spinUntil([&] { return polls() == 1; }));
    screen->startDeviceLink();  // a new code while the old poll waits
    ASSERT_TRUE(spinUntil([&] { return screen->hasTicket(); }));
    // The 410 now arrives for a ticket that has been replaced; the model has to tell which code an
    // answer belongs to.
    backend.http().releaseHeld();
    barrier();
    EXPECT_EQ(screen->error(), QString()) << "the old code's 410 must not fail the new one";
    EXPECT_TRUE(screen->pollTimerRunning());

    // The route still holds its answers, so this poll stays open while the model is destroyed.
    time.advance(2000);
    ASSERT_TRUE(spinUntil([&] { return polls() == 2; }));
    screen.reset();  // the screen closes while its poll waits
    backend.http().releaseHeld();
    barrier();
    time.advance(600000);
    barrier();
    EXPECT_EQ(polls(), 2) << "no timer outlives the screen";
    EXPECT_TRUE(escaped.isEmpty()) << escaped.join(QStringLiteral("; ")).toStdString();
}

TEST_F(ComputerLink, ATokenThePhoneCannotOpenShowsTheCodeAlone) {
    route("POST", "/id/v1/devices/link/poll", TestResponse::json(200, {{"status", "pending"}}));
    // The space, dots and slashes make the token unfit for the link, so no QR text is built at all
    // rather than one the phone would refuse.
    open({{"link_token", "bad token/../x"}});
    EXPECT_EQ(screen->qrText(), QString());
    EXPECT_EQ(screen->code(), QStringLiteral("1234 5678"));
    tick(2000);
    EXPECT_EQ(polls(), 1) << "the link still works by its code";
}

// The phone's side over the test backend.
class PhoneLink : public AccountWorld {
protected:
    // A token is set before attach(), and the lookup then goes out with no further call. Nothing
    // is awaited here, so tests wait for the preview themselves.
    void open(const char* token = nullptr) {
        startSettled();
        screen = std::make_unique<PhoneLinkModel>();
        if (token) screen->setToken(QString::fromLatin1(token));
        screen->attach(*container);
    }
    // Returns false if the model is still busy when the wait runs out, so callers wrap it in
    // ASSERT_TRUE.
    bool idle() {
        return spinUntil([&] { return !screen->busy(); });
    }
    QList<RecordedRequest> previews() { return requestsTo("/id/v1/devices/link/preview"); }

    std::unique_ptr<PhoneLinkModel> screen;
};

TEST_F(PhoneLink, TypedCodesFindTheLinkAndShortOnesAskForEightDigits) {
    route("POST", "/id/v1/devices/link/preview",
          TestResponse::json(200, {{"link_id", "L1"}, {"name", "Work PC"}, {"city", "Казань"}}));
    open();
    screen->setCodeText(QStringLiteral("1234567"));
    screen->findByCode();
    EXPECT_EQ(screen->error(), QStringLiteral("Код — 8 цифр с экрана компьютера."));
    // Seven digits are turned down in the model, before a request is made.
    EXPECT_TRUE(previews().isEmpty());

    // Separators are display only: both spellings must reach the server as 12345678.
    for (const char* typed : {"1234-5678", "1234 5678"}) {
        screen->setCodeText(QString::fromLatin1(typed));
        screen->findByCode();
        ASSERT_TRUE(idle());
        EXPECT_EQ(previews().last().json(), TestJson({{"code", "12345678"}})) << typed;
    }
    EXPECT_EQ(screen->error(), QString());
    EXPECT_TRUE(screen->hasPreview());
    EXPECT_EQ(screen->previewName(), QStringLiteral("Work PC"));
    EXPECT_EQ(screen->previewSubtitle(), QStringLiteral("Просит вход в ваш аккаунт · Казань"));
}

TEST_F(PhoneLink, ADeepLinkLooksUpAtOnceWithoutTheCodeField) {
    route("POST", "/id/v1/devices/link/preview", TestResponse::json(404, {{"error", "nf"}}));
    open("trialPairKey__9f3c1e7a5b2d8046");
    // Both conditions are needed: busy() alone could be false before the lookup has started.
    ASSERT_TRUE(spinUntil([&] { return previews().size() == 1 && !screen->busy(); }));
    // Comparing the whole body also proves that no "code" key is sent along with the token.
    EXPECT_EQ(previews().first().json(), TestJson({{"link_token", "trialPairKey__9f3c1e7a5b2d8046"}}));
    EXPECT_EQ(screen->error(), QStringLiteral("Код не найден или устарел."));
}

TEST_F(PhoneLink, AFailedAnswerKeepsThePreviewForAnotherTry) {
    route("POST", "/id/v1/devices/link/preview", TestResponse::json(200, {{"link_id", "L1"}}));
    route("POST", "/id/v1/devices/link", TestResponse::json(503, TestJson::object()));
    open("trialPairKey__9f3c1e7a5b2d8046");
    ASSERT_TRUE(spinUntil([&] { return screen->hasPreview() && !screen->busy(); }));
    screen->approve();
    ASSERT_TRUE(idle());
    // A 503 leaves an error but neither a done text nor a lost preview, so the user can answer
    // again without a new lookup.
    EXPECT_NE(screen->error(), QString());
    EXPECT_TRUE(screen->hasPreview());
    EXPECT_EQ(screen->doneText(), QString());

    route("POST", "/id/v1/devices/link", TestResponse::json(200, TestJson::object()));
    screen->deny();
    ASSERT_TRUE(idle());
    EXPECT_EQ(screen->doneText(), QStringLiteral("Вход отклонён."));
    // The link_id comes from the preview, which therefore has to survive the failed approval.
    EXPECT_EQ(requestsTo("/id/v1/devices/link").last().json(), TestJson({{"link_id", "L1"}, {"approve", false}}));
    screen->approve();
    ASSERT_TRUE(idle());
    EXPECT_EQ(screen->doneText(), QStringLiteral("Компьютер подключён. Сообщения появятся там через пару секунд."));
}

class LinkScreens : public AccountScreens {};

TEST_F(LinkScreens, DemoComputerScreenShowsAQrCodeOfTheLinkUrlAndSignsInOnTheThirdPoll) {
    start(Mode::demo);
    ASSERT_TRUE(spinUntil([&] { return !account::isStarting(state()); }));
    // The screen the route "/link-pc" shows, with its route arguments.
    const QVariantMap args = shell::RouteTable::application().resolve(QStringLiteral("/link-pc"))->screenArguments;
    ASSERT_TRUE(ScreenRegistry::instance().isRegistered(QStringLiteral("LinkComputerScreen")));
    const ScreenSource source = ScreenRegistry::instance().sourceFor(QStringLiteral("LinkComputerScreen"));
    showOnly(
        source.type.toLatin1().constData(), false, false,
        "screenArguments: ({ pollIntervalMs: " + QByteArray::number(args.value("pollIntervalMs").toInt()) + " })\n");
    ASSERT_TRUE(item("link-qr"));
    EXPECT_EQ(textOf("link-code"), QStringLiteral("4821 3795"));
    EXPECT_EQ(item("link-qr")->width(), 240);

    // Decoding the grabbed pixels covers the painting, the colours and the size on screen, not
    // just the text handed to the QR view.
    QImage shot = window->grabWindow();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(decodeWithZbar(shot), QStringLiteral("https://orvel.app/link#trialPairKey__9f3c1e7a5b2d8046"));

    // Two polls, at 2 s and 4 s, still leave the user at the phone step; the third at 6 s signs
    // in.
    time.advance(4000);
    drainEvents();  // the demonstration answers in the program
    EXPECT_TRUE(account::phoneStepOf(state()));
    time.advance(2000);
    EXPECT_TRUE(spinUntil([&] { return account::signedInOf(state()) != nullptr; }))
        << "the third poll, 6 s after the code";
}

TEST_F(LinkScreens, AFailedPollDimsTheQrAndTheRetryBrightensIt) {
    route("POST", "/id/v1/devices/link/start", TestResponse::json(200, ticketBody()));
    // The poll route keeps answering 404 after the retry too; the new code stays bright because
    // time is not moved again.
    route("POST", "/id/v1/devices/link/poll", TestResponse::json(404, {{"error", "nf"}}));
    show("ComputerLinkScreen", Mode::server);
    ASSERT_TRUE(spinUntil([&] { return item("link-qr") != nullptr; }));
    EXPECT_DOUBLE_EQ(item("link-qr")->opacity(), 1.0);
    EXPECT_FALSE(item("link-retry"));
    time.advance(2000);
    ASSERT_TRUE(spinUntil([&] { return item("link-error") != nullptr; }));
    settle();
    EXPECT_EQ(textOf("link-error"), QStringLiteral("Код больше не действует."));
    EXPECT_DOUBLE_EQ(item("link-qr")->opacity(), 0.25);
    tap("link-retry");
    // The error may vanish before the new QR is in place, so both are awaited before the opacity
    // is read.
    ASSERT_TRUE(spinUntil([&] { return item("link-error") == nullptr && item("link-qr"); }));
    EXPECT_DOUBLE_EQ(item("link-qr")->opacity(), 1.0);
}

TEST_F(LinkScreens, PhoneScreenFindsTheComputerByTheTypedCodeAndConnectsIt) {
    route("POST", "/id/v1/devices/link/preview", TestResponse::json(200, {{"link_id", "L1"}, {"name", "Work PC"}}));
    route("POST", "/id/v1/devices/link", TestResponse::json(200, TestJson::object()));
    show("PhoneLinkScreen", Mode::server);
    type("link-code-field", QStringLiteral("1234-5678"));
    tap("link-find");
    ASSERT_TRUE(spinUntil([&] { return item("link-approve") != nullptr; }));
    settle();
    EXPECT_TRUE(windowShows(QStringLiteral("Work PC")));
    tap("link-approve");
    ASSERT_TRUE(spinUntil([&] { return item("link-done") != nullptr; }));
    EXPECT_EQ(textOf("link-done"), QStringLiteral("Компьютер подключён. Сообщения появятся там через пару секунд."));
    // Once the link is done the approve button must be gone, so the same request cannot be
    // answered twice from the screen.
    EXPECT_FALSE(item("link-approve"));
}

}  // namespace
}  // namespace orvel::test
