/*
 * Drives the sign-in texts and screen models without QML, checking their strings, signals and
 * state changes. The phone and name models are attached to a provider container that the account
 * world has started, so a call on a model runs through the auth state and comes back as a changed
 * property. The phone tests use the demo mode and the name tests use routed server answers. Timers
 * run on the fake clock, but answers arrive asynchronously, so a test advances the clock and then
 * spins until the expected property appears. Most expected texts are Russian, so a test that
 * switches the language has to switch it back.
 */
#include <QSignalSpy>

#include "AccountWorld.h"
#include "account/signin/CodeBoxesModel.h"
#include "account/signin/PhoneSignInModel.h"
#include "account/signin/ProfileNameModel.h"
#include "account/signin/SignInTexts.h"
#include "data/net/OnlineStatus.h"

namespace orvel::test {

using data::ConnectionType;
using data::ConnectivitySource;
using data::connectivitySourceProvider;

namespace {

using account::CodeBoxesModel;
using account::PhoneSignInModel;
using account::ProfileNameModel;

class SwitchableConnectivity : public ConnectivitySource {
public:
    QList<ConnectionType> current() override { return types; }
    // Stores the list before the signal goes out, so a listener that calls current() from its
    // handler sees the new value.
    void set(QList<ConnectionType> next) {
        types = std::move(next);
        emit changed(types);
    }
    // Starts online, so the demo flow is not met by the offline notice.
    QList<ConnectionType> types{ConnectionType::wifi};
};

TEST(SignInTexts, WaitlistTimeFollowsEachLanguagesPlurals) {
    struct Case {
        int etaHours;
        const char* ru;
        const char* en;
    };
    // Zero and negative hours give the text without a number. Below 24 the hours are shown, from
    // 24 on they become days rounded up: 24 is 1 day, 25 is already 2, and 120 is 5. The values 1,
    // 5 and 22 need three different Russian forms of "hour", and 1, 2 and 5 three forms of "day".
    const Case cases[] = {
        {0, "Скоро пустим — пришлём уведомление.", "We'll let you in soon — we'll send a notification."},
        {-3, "Скоро пустим — пришлём уведомление.", "We'll let you in soon — we'll send a notification."},
        {1, "Примерно через 1 час. Пришлём уведомление.", "In about 1 hour. We'll send you a notification."},
        {5, "Примерно через 5 часов. Пришлём уведомление.", "In about 5 hours. We'll send you a notification."},
        {22, "Примерно через 22 часа. Пришлём уведомление.", "In about 22 hours. We'll send you a notification."},
        {24, "Примерно через 1 день. Пришлём уведомление.", "In about 1 day. We'll send you a notification."},
        {25, "Примерно через 2 дня. Пришлём уведомление.", "In about 2 days. We'll send you a notification."},
        {24 * 5, "Примерно через 5 дней. Пришлём уведомление.", "In about 5 days. We'll send you a notification."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.etaHours);
        EXPECT_EQ(account::waitlistEtaText(c.etaHours), QString::fromUtf8(c.ru));
        AppStrings::setCurrent(AppStrings::english());
        EXPECT_EQ(account::waitlistEtaText(c.etaHours), QString::fromUtf8(c.en));
        // The Russian check at the top of the next round, and the tests after this one, depend on
        // the language being put back.
        AppStrings::setCurrent(AppStrings::russian());
    }
    // An unknown place of 0 is shown as a dash, not as a number.
    EXPECT_EQ(account::waitlistPositionText(0), QStringLiteral("—"));
    EXPECT_EQ(account::waitlistPositionText(128), QStringLiteral("128"));
}

TEST(SignInTexts, CodeHintNamesTheChannel) {
    EXPECT_EQ(
        account::codeHintText(QStringLiteral("call"), QStringLiteral("+7 916 123-45-67")),
        QStringLiteral("Сейчас позвоним на +7 916 123-45-67. Код — 4 последние цифры номера, отвечать не нужно."));
    EXPECT_EQ(account::codeHintText(QStringLiteral("sms"), QStringLiteral("+7 916 123-45-67")),
              QStringLiteral("Отправили SMS с кодом на +7 916 123-45-67."));
}

TEST(CodeBoxes, TakesDigitsUpToTheLengthAndCompletesOncePerFill) {
    CodeBoxesModel boxes;
    QSignalSpy completed(&boxes, &CodeBoxesModel::completed);
    EXPECT_EQ(boxes.boxWidth(), 44);
    EXPECT_EQ(boxes.boxGap(), 7);
    // Letters are dropped before the length is applied, so "1a2b" leaves two digits and the third
    // box, index 2, is the next to fill.
    boxes.setText(QStringLiteral("1a2b"));
    EXPECT_EQ(boxes.text(), QStringLiteral("12"));
    EXPECT_EQ(boxes.activeIndex(), 2);
    // Cut to the default length of 4. The text goes from incomplete to full in one step, and that
    // gives one completion.
    boxes.setText(QStringLiteral("123456"));
    EXPECT_EQ(boxes.text(), QStringLiteral("1234"));
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.at(0).at(0).toString(), QStringLiteral("1234"));
    // Cut to "1234", which is already the text.
    boxes.setText(QStringLiteral("12345"));
    EXPECT_EQ(completed.count(), 1) << "no change, no second completion";
    boxes.setText(QStringLiteral("123"));
    boxes.setText(QStringLiteral("1234"));
    EXPECT_EQ(completed.count(), 2) << "deleting a digit and typing it again completes again";
    // Submitting by hand repeats the completion for a full code even though the text has not
    // changed.
    boxes.submit();
    EXPECT_EQ(completed.count(), 3);

    // A new length keeps the digits already typed, so the same "1234" is now incomplete. The boxes
    // shrink from 44 with a gap of 7 to 38 with a gap of 5.
    boxes.setLength(6);
    EXPECT_EQ(boxes.boxWidth(), 38);
    EXPECT_EQ(boxes.boxGap(), 5);
    boxes.submit();
    EXPECT_EQ(completed.count(), 3) << "four of six digits do not complete";
    EXPECT_EQ(boxes.digitAt(0), QStringLiteral("1"));
    EXPECT_EQ(boxes.digitAt(5), QString());
}

class SignInScreenModels : public AccountWorld {
protected:
    void startDemo() {
        connectivity = std::make_shared<SwitchableConnectivity>();
        // The connectivity source is overridden at the start, so the providers never see the
        // machine's real network.
        start(Mode::demo, {connectivitySourceProvider.overrideWithValue(connectivity)});
        // The start has to settle before the model is attached, or its first view would reflect a
        // state that is about to change.
        ASSERT_TRUE(spinUntil([&] { return !account::isStarting(state()); }));
        model.attach(*container);
    }
    void toWaitlist() {
        awaitTask(auth().startPhoneSignIn(QStringLiteral("9161234567")));
        // In demo mode this code leads to the waitlist, while 0927 used further down signs a new
        // user in.
        awaitTask(auth().verifyCode(QStringLiteral("0582")));
        ASSERT_EQ(model.view(), QStringLiteral("waitlist"));
    }
    void TearDown() override {
        // The model is a member of the fixture, not a heap object, and a QObject parent deletes
        // its children. The parent is therefore cleared before the base class takes its world
        // down.
        model.setParent(nullptr);
        AccountWorld::TearDown();
    }

    std::shared_ptr<SwitchableConnectivity> connectivity;
    PhoneSignInModel model;
};

TEST_F(SignInScreenModels, WaitlistIsRecheckedEvery60Seconds) {
    startDemo();
    toWaitlist();
    EXPECT_EQ(model.waitPosition(), QStringLiteral("128"));
    EXPECT_EQ(model.waitEta(), QStringLiteral("Примерно через 20 часов. Пришлём уведомление."));
    EXPECT_TRUE(model.waitlistTimerRunning());
    // One millisecond short of the minute nothing may change; the next step completes the 60000.
    time.advance(59999);
    EXPECT_EQ(model.waitPosition(), QStringLiteral("128"));
    time.advance(1);
    // The timer only starts the request. The new place arrives later through the event loop, hence
    // the spin.
    ASSERT_TRUE(spinUntil([&] { return model.waitPosition() == QStringLiteral("96"); }));
    EXPECT_EQ(model.waitEta(), QStringLiteral("Примерно через 15 часов. Пришлём уведомление."));
    // The second recheck lets the user in, so the demo goes from 128 to 96 to signed in over two
    // minutes.
    time.advance(60000);
    ASSERT_TRUE(spinUntil([&] { return account::signedInOf(state()) != nullptr; }));
    EXPECT_FALSE(model.waitlistTimerRunning()) << "no waitlist, no timer";
    EXPECT_EQ(model.view(), QStringLiteral("phone")) << "anything but a phone step shows as the empty step";
}

TEST_F(SignInScreenModels, LeavingTheWaitlistStopsTheTimer) {
    startDemo();
    toWaitlist();
    model.back();
    EXPECT_FALSE(model.waitlistTimerRunning());
    // Looks at the whole fake clock, so a countdown left over from the code step would be noticed
    // as well.
    EXPECT_EQ(time.pendingTimers(), 0);
}

TEST_F(SignInScreenModels, OfflineShowsTheNoticeUnlessBusy) {
    startDemo();
    EXPECT_FALSE(model.offline());
    // The model is read right after the change with no spin, so it has to follow the signal
    // directly. A mobile connection counts as online.
    connectivity->set({ConnectionType::none});
    EXPECT_TRUE(model.offline());
    connectivity->set({ConnectionType::mobile});
    EXPECT_FALSE(model.offline());
}

TEST_F(SignInScreenModels, CountdownTurnsIntoTheSmsLinkThatAsksForAText) {
    startDemo();
    // Typed with a leading 8 and spaces; the hint below shows the same number as +7 916 123-45-67.
    model.setPhoneText(QStringLiteral("8 916 123 45 67"));
    model.requestCode();
    ASSERT_TRUE(spinUntil([&] { return model.view() == QStringLiteral("code"); }));
    // Kept because the view stays "code" during the resend: only a different challenge id tells
    // that the new one has arrived.
    const QString first = model.challengeId();
    EXPECT_EQ(
        model.codeHint(),
        QStringLiteral("Сейчас позвоним на +7 916 123-45-67. Код — 4 последние цифры номера, отвечать не нужно."));
    EXPECT_EQ(model.countdown()->text(), QStringLiteral("Не звонят? Прислать SMS можно через 60 с"));
    // Of the 60 s one is left, and resending stays closed until it has passed too.
    time.advance(59000);
    EXPECT_EQ(model.countdown()->text(), QStringLiteral("Не звонят? Прислать SMS можно через 1 с"));
    EXPECT_FALSE(model.countdown()->canResend());
    time.advance(1000);
    EXPECT_TRUE(model.countdown()->canResend());
    EXPECT_EQ(model.countdown()->linkText(), QStringLiteral("Прислать SMS"));

    // A half-typed code belongs to the old challenge, so there must be something here for the
    // resend to clear.
    model.setCodeText(QStringLiteral("12"));
    model.resendSms();
    ASSERT_TRUE(spinUntil([&] { return model.challengeId() != first && !model.busy(); }));
    EXPECT_EQ(model.codeText(), QString()) << "the typed code is cleared";
    EXPECT_EQ(model.step().channel, QStringLiteral("sms"));
    EXPECT_EQ(model.countdown()->seconds(), 60) << "a new challenge starts a new countdown";
    EXPECT_EQ(model.codeHint(), QStringLiteral("Отправили SMS с кодом на +7 916 123-45-67."));
}

TEST_F(SignInScreenModels, CompletedCodeSignsIn) {
    startDemo();
    model.setPhoneText(QStringLiteral("9161234567"));
    model.requestCode();
    ASSERT_TRUE(spinUntil([&] { return model.view() == QStringLiteral("code"); }));
    // Called directly in place of the code boxes, whose completed signal carries the same text.
    model.codeCompleted(QStringLiteral("0927"));
    ASSERT_TRUE(spinUntil([&] { return account::signedInOf(state()) != nullptr; }));
    EXPECT_EQ(state(), AuthState(AuthSignedIn{true}));
}

TEST_F(SignInScreenModels, BadNumberErrorShowsOnPhoneEntry) {
    startDemo();
    // Five digits instead of the ten that are needed, so the number is refused and the step does
    // not change.
    model.setPhoneText(QStringLiteral("12345"));
    model.requestCode();
    ASSERT_TRUE(spinUntil([&] { return !model.error().isEmpty(); }));
    EXPECT_EQ(model.error(), QStringLiteral("Проверьте номер: 10 цифр после +7."));
    EXPECT_EQ(model.view(), QStringLiteral("phone"));
}

class ProfileNameScreenModel : public AccountWorld {
protected:
    void SetUp() override {
        AccountWorld::SetUp();
        startSettled();
        // The last field marks the user as new. It puts the state at AuthSignedIn{true}, which
        // saving or skipping the name turns to false.
        awaitTask(auth().completeSignIn(account::Session{QStringLiteral("a"), QStringLiteral("r"), QStringLiteral("u1"),
                                                         QStringLiteral("d1"), true}));
        model.attach(*container);
    }
    void TearDown() override {
        model.setParent(nullptr);
        AccountWorld::TearDown();
    }
    ProfileNameModel model;
};

TEST_F(ProfileNameScreenModel, BlankNameIsRefusedWithoutARequest) {
    model.setFirstName(QStringLiteral("   "));
    model.setLastName(QStringLiteral(" \t"));
    model.save();
    EXPECT_EQ(model.error(), QStringLiteral("Напишите имя — так вас узнают друзья."));
    EXPECT_FALSE(model.busy());
    // Gives a request that was sent by mistake the time to arrive before the list is checked for
    // being empty.
    barrier();
    EXPECT_TRUE(requestsTo("/id/v1/me").isEmpty());
    EXPECT_EQ(state(), AuthState(AuthSignedIn{true}));
}

TEST_F(ProfileNameScreenModel, SavedNameFinishesTheSetup) {
    route("PATCH", "/id/v1/me", TestResponse::json(200, TestJson::object()));
    // The profile may be read again on the same path after the save. That is why the checks below
    // take the first recorded request rather than the last or a count.
    route("GET", "/id/v1/me", TestResponse::json(200, {{"name", "Ира Ким"}}));
    model.setFirstName(QStringLiteral(" Ира "));
    model.setLastName(QStringLiteral(" Ким"));
    model.save();
    EXPECT_TRUE(model.busy());
    ASSERT_TRUE(spinUntil([&] { return state() == AuthState(AuthSignedIn{false}); }));
    const auto patches = requestsTo("/id/v1/me");
    ASSERT_FALSE(patches.isEmpty());
    EXPECT_EQ(patches.first().method, "PATCH");
    // Both parts are trimmed and joined by one space: " Ира " and " Ким" give "Ира Ким".
    EXPECT_EQ(patches.first().json(), TestJson({{"name", "Ира Ким"}}));
    EXPECT_TRUE(model.busy()) << "busy stays until the router leaves the screen";
}

TEST_F(ProfileNameScreenModel, FailuresShowTheirTexts) {
    struct Case {
        TestResponse answer;
        const char* text;
    };
    // The code bad_name has a text of its own; for the other code the server's message is shown as
    // it came.
    const Case cases[] = {
        {TestResponse::json(400, {{"error", {{"code", "bad_name"}, {"message", "x"}}}}),
         "Имя слишком длинное — до 64 букв."},
        {TestResponse::json(500, {{"error", {{"code", "oops"}, {"message", "Сбой"}}}}), "Сбой"},
    };
    for (const Case& c : cases) {
        route("PATCH", "/id/v1/me", c.answer);
        model.setFirstName(QStringLiteral("Ира"));
        model.save();
        // After a failure the model stops being busy so the user can try again, unlike after a
        // successful save.
        ASSERT_TRUE(spinUntil([&] { return !model.busy(); }));
        EXPECT_EQ(model.error(), QString::fromUtf8(c.text));
        EXPECT_EQ(state(), AuthState(AuthSignedIn{true}));
    }
}

TEST_F(ProfileNameScreenModel, FieldsKeepAtMost40CharactersAndLaterSkips) {
    model.setFirstName(QString(45, QLatin1Char('a')));
    EXPECT_EQ(model.firstName().size(), 40);
    // An emoji takes two UTF-16 units, so this is 43 units but 41 characters. The limit counts
    // characters: 39 letters and one whole emoji remain, which makes 41 units. Cutting at 40 units
    // would have split the pair.
    model.setLastName(QString(39, QLatin1Char('b')) + QStringLiteral("😀😀"));
    EXPECT_EQ(model.lastName(), QString(39, QLatin1Char('b')) + QStringLiteral("😀")) << "cut between characters";
    model.later();
    EXPECT_EQ(state(), AuthState(AuthSignedIn{false}));
}

}  // namespace
}  // namespace orvel::test
