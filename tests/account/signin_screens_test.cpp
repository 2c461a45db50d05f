/*
 * Shows the sign-in and name screens offscreen and works them with key presses and taps, then
 * checks visible texts, item sizes, drawn pixels and the requests that were sent. Each test
 * prepares its routes, stored tokens or provider overrides first, because show() starts the screen
 * with them. Input goes through the window to the focused item, and the result is read from the
 * QML items or from the model behind them. Since answers and layout arrive later, waitForView(),
 * settle() and barrier() stand between an action and its check. Server mode uses routed answers,
 * demo mode needs none.
 */
#include "AccountScreens.h"
#include "account/signin/PhoneSignInModel.h"
#include "core/storage/LockAwareSecureStore.h"
#include "data/net/OnlineStatus.h"

namespace orvel::test {
namespace {

// The sign-in screens offscreen over the account world's provider scope.
class SignInScreens : public AccountScreens {
protected:
    // With `withShell`, the screen runs under the real shell (its texts and router).
    void show(const char* type, Mode mode, std::vector<ProviderOverride> extra = {}, bool withShell = false) {
        // Hides the base function of the same name in order to give the overrides and the shell
        // flag their defaults.
        AccountScreens::show(type, mode, std::move(extra), withShell);
    }
    QList<QQuickItem*> codeBoxes() { return allVisible(item("code-boxes"), QStringLiteral("code-box")); }
    // Types into a form field, or straight into the code boxes' input.
    void type(const char* name, const QString& text) {
        QQuickItem* field = item(name);
        ASSERT_TRUE(field) << name;
        // The code field is itself the input, while the other fields wrap one in a child named
        // "fieldInput".
        QQuickItem* input =
            field->objectName() == QLatin1String("code") ? field : field->findChild<QQuickItem*>("fieldInput");
        ASSERT_TRUE(input);
        input->forceActiveFocus();
        // The keys are sent to the window, so they reach whichever item has the focus set above.
        // toLatin1() gives 0 for characters outside Latin-1, so only such text can be typed here,
        // no Cyrillic.
        for (QChar c : text) QTest::keyClick(window.get(), c.toLatin1());
        settle();
    }
    account::PhoneSignInModel* signInModel() { return model<account::PhoneSignInModel>(); }
    bool waitForView(const char* view) {
        // The view alone is not enough: after a wrong code it stays "code" all along, and only the
        // busy flag shows that the answer has been handled.
        return spinUntil([&] { return signInModel()->view() == QLatin1String(view) && !signInModel()->busy(); });
    }
};

TEST_F(SignInScreens, FourDigitsSubmitOnceAndAgainAfterARetypedDigit) {
    // No channel in the answer, so the hint below speaks of an SMS.
    route("POST", "/id/v1/auth/phone/start", TestResponse::json(200, {{"challenge_id", "c1"}, {"code_length", 4}}));
    route("POST", "/id/v1/auth/phone/verify",
          TestResponse::json(400, {{"error", {{"code", "bad_code"}, {"message", "Неверный код"}}}}));
    show("PhoneSignInScreen", Mode::server);
    type("phone", QStringLiteral("9161234567"));
    tap("get-code");
    ASSERT_TRUE(waitForView("code"));
    settle();
    EXPECT_EQ(textOf("code-hint"), QStringLiteral("Отправили SMS с кодом на +7 916 123-45-67."));
    const QList<QQuickItem*> boxes = codeBoxes();
    ASSERT_EQ(boxes.size(), 4);
    // The item is wider than the model's 44 by twice the gap of 7.
    EXPECT_EQ(boxes.first()->width(), 44 + 14);

    type("code", QStringLiteral("1a2b3"));
    EXPECT_EQ(item("code")->property("text").toString(), QStringLiteral("123")) << "no letters";
    EXPECT_TRUE(requestsTo("/id/v1/auth/phone/verify").isEmpty());
    // The 4 fills the last box and submits; the 5 no longer fits and must not submit again.
    type("code", QStringLiteral("45"));
    EXPECT_EQ(item("code")->property("text").toString(), QStringLiteral("1234")) << "no more digits than the length";
    ASSERT_TRUE(waitForView("code"));
    // A second request sent by mistake has to be recorded before the count is taken.
    barrier();
    EXPECT_EQ(requestsTo("/id/v1/auth/phone/verify").size(), 1) << "submitted once, without pressing Sign in";
    EXPECT_EQ(requestsTo("/id/v1/auth/phone/verify").first().json()["code"], "1234");
    EXPECT_EQ(textOf("sign-in-error"), QStringLiteral("Неверный код"));

    item("code")->forceActiveFocus();
    // The code goes from "1234" to "123", and the 9 then completes it as "1239". A refused code
    // stays in the boxes, so one corrected digit is enough to submit again.
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    type("code", QStringLiteral("9"));
    ASSERT_TRUE(spinUntil([&] { return requestsTo("/id/v1/auth/phone/verify").size() == 2; }));
    EXPECT_EQ(requestsTo("/id/v1/auth/phone/verify").last().json()["code"], "1239");
    EXPECT_EQ(signInModel()->codeText(), QStringLiteral("1239")) << "the code controller follows the field";
}

// Dark pixels (the text colour of the day theme) in the box's area of a grab.
int inkIn(const QImage& grab, const QRectF& box) {
    int ink = 0;
    // Clipped to the image so that pixel() is never asked for a point outside it. Scene
    // coordinates are used as pixel positions, which holds at a device pixel ratio of 1. The loops
    // run to bottom() and right() inclusive, since QRect counts these as its last row and column.
    const QRect area = box.toAlignedRect().intersected(grab.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(grab.pixel(x, y)) < 100) ++ink;
    return ink;
}

TEST_F(SignInScreens, TheCodeBoxesShowTheTypedDigits) {
    route("POST", "/id/v1/auth/phone/start", TestResponse::json(200, {{"challenge_id", "c1"}, {"code_length", 4}}));
    show("PhoneSignInScreen", Mode::server);
    type("phone", QStringLiteral("9161234567"));
    tap("get-code");
    ASSERT_TRUE(waitForView("code"));
    settle();
    const QList<QQuickItem*> boxes = codeBoxes();
    ASSERT_EQ(boxes.size(), 4);
    // One grab serves the whole set of boxes, so their counts come from the same frame. The lowest
    // 4 units of each box are left out of the count.
    auto inks = [&] {
        const QImage grab = window->grabWindow();
        QList<int> out;
        for (QQuickItem* box : boxes)
            out << inkIn(grab, QRectF(box->mapToScene(QPointF(0, 0)), QSizeF(box->width(), box->height() - 4)));
        return out;
    };
    // Taken before typing, so the check is on the ink that is added and not on an absolute amount
    // that depends on the font.
    const QList<int> empty = inks();
    type("code", QStringLiteral("18"));
    const QList<int> typed = inks();
    EXPECT_GT(typed[0], empty[0] + 20) << "the first digit is drawn";
    EXPECT_GT(typed[1], empty[1] + 20) << "the second digit is drawn";
    // The third box is now the active one, yet its count must stay equal: being active may not add
    // dark pixels to the counted area.
    EXPECT_EQ(typed[2], empty[2]);
    EXPECT_EQ(typed[3], empty[3]);
}

TEST_F(SignInScreens, SixDigitCodesGetNarrowerBoxes) {
    route("POST", "/id/v1/auth/phone/start", TestResponse::json(200, {{"challenge_id", "c1"}, {"code_length", 6}}));
    show("PhoneSignInScreen", Mode::server);
    // Set through the model because only the box layout matters here, not the typing.
    signInModel()->setPhoneText(QStringLiteral("9161234567"));
    signInModel()->requestCode();
    ASSERT_TRUE(waitForView("code"));
    settle();
    const QList<QQuickItem*> boxes = codeBoxes();
    ASSERT_EQ(boxes.size(), 6);
    // Six boxes use the narrower width of 38 and twice the gap of 5.
    EXPECT_EQ(boxes.first()->width(), 38 + 10);
}

TEST_F(SignInScreens, WaitlistShowsThePlaceAndTheWaitingTime) {
    struct Case {
        int position;
        int etaHours;
        const char* positionText;
        const char* etaText;
    };
    // The last two columns follow from the first two: place 0 becomes a dash, 0 hours gives the
    // text without a number, and 25 hours are rounded up to 2 days.
    const Case cases[] = {
        {12, 0, "12", "Скоро пустим — пришлём уведомление."},
        {3, 5, "3", "Примерно через 5 часов. Пришлём уведомление."},
        {0, 25, "—", "Примерно через 2 дня. Пришлём уведомление."},
    };
    route("POST", "/id/v1/auth/phone/start", TestResponse::json(200, {{"challenge_id", "c1"}, {"code_length", 4}}));
    show("PhoneSignInScreen", Mode::server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.etaHours);
        // Set again in each round, so the next verification gets this case's numbers. The start
        // route can stay as it is.
        route(
            "POST", "/id/v1/auth/phone/verify",
            TestResponse::json(
                200,
                {{"next", "waitlist"}, {"waitlist_token", "w"}, {"position", c.position}, {"eta_hours", c.etaHours}}));
        awaitTask(auth().startPhoneSignIn(QStringLiteral("9161234567")));
        awaitTask(auth().verifyCode(QStringLiteral("1234")));
        ASSERT_TRUE(waitForView("waitlist"));
        settle();
        EXPECT_EQ(textOf("wait-position"), QString::fromUtf8(c.positionText));
        EXPECT_EQ(textOf("wait-eta"), QString::fromUtf8(c.etaText));
        EXPECT_TRUE(item("check-place"));
        // Returns to the number, so that the next round starts from phone entry and does not find
        // the old waitlist still showing.
        auth().backToPhoneEntry();
    }
}

TEST_F(SignInScreens, DemoNewUserGoesFromCodeToTheNameScreen) {
    show("PhoneSignInScreen", Mode::demo);
    type("phone", QStringLiteral("9161234567"));
    tap("get-code");
    ASSERT_TRUE(waitForView("code"));
    type("code", QStringLiteral("0927"));
    // Signed in with the flag still true, which means that the name has yet to be given or
    // skipped.
    ASSERT_TRUE(spinUntil([&] { return state() == AuthState(AuthSignedIn{true}); }));
}

// The keyboard alone: the number field has the keys at open, Enter asks for the code, the code
// boxes take the keys, and Esc or Alt+Left go back to the number.
TEST_F(SignInScreens, TheKeyboardAloneGoesToTheCodeAndBack) {
    show("PhoneSignInScreen", Mode::demo);
    const auto phoneHasKeys = [&] {
        QQuickItem* phone = item("phone");
        // The field is missing while another step is shown, so the null check lets the spin below
        // go on instead of crashing.
        return phone && phone->findChild<QQuickItem*>("fieldInput")->hasActiveFocus();
    };
    // Two full rounds on one screen, the first going back with Esc, the second with Alt+Left.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers(Qt::NoModifier)},
                                         std::pair{Qt::Key_Left, Qt::KeyboardModifiers(Qt::AltModifier)}}) {
        ASSERT_TRUE(spinUntil([&] { return phoneHasKeys(); })) << "the number field has the keys";
        // Going back keeps the number. Typing it again in the second round would add ten more
        // digits to those already there.
        if (signInModel()->phoneText().isEmpty())
            for (const char c : std::string("9161234567")) QTest::keyClick(window.get(), c);
        QTest::keyClick(window.get(), Qt::Key_Return);
        ASSERT_TRUE(waitForView("code"));
        settle();
        EXPECT_TRUE(item("code")->hasActiveFocus()) << "the code boxes have the keys";
        QTest::keyClick(window.get(), key, modifiers);
        ASSERT_TRUE(waitForView("phone")) << key;
        settle();
    }
    EXPECT_TRUE(phoneHasKeys());
    // There is no earlier step to go back to from here, so the key must leave the view alone.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(signInModel()->view(), QStringLiteral("phone")) << "Esc on the number stays";
}

class Connectivity : public data::ConnectivitySource {
public:
    // Nothing in this class emits a change, unlike the switchable source of the model tests. A new
    // value is noticed only when somebody asks for it.
    QList<data::ConnectionType> current() override { return types; }
    QList<data::ConnectionType> types{data::ConnectionType::none};
};

TEST_F(SignInScreens, OfflineShowsTheNoConnectionNoticeUntilARetryFindsTheNetwork) {
    auto connectivity = std::make_shared<Connectivity>();
    show("PhoneSignInScreen", Mode::demo, {data::connectivitySourceProvider.overrideWithValue(connectivity)}, true);
    EXPECT_FALSE(item("sign-in-page"));
    ASSERT_TRUE(item("no-network"));
    EXPECT_TRUE(showsVisibleText(item("no-network"), QStringLiteral("Нет сети")));
    // The network is back, but no signal says so; the notice goes away because the retry reads the
    // source again.
    connectivity->types = {data::ConnectionType::ethernet};
    signInModel()->retryConnection();
    settle();
    EXPECT_TRUE(item("sign-in-page"));
    EXPECT_FALSE(item("no-network"));
}

// Without a Secret Service the screen says what is missing and how to get it; the same button tries
// again, and nothing reaches the server until the keyring is there.
TEST_F(SignInScreens, WithoutAKeyringTheScreenNamesItAndTheButtonRetries) {
    const QString keyring = QStringLiteral(
        "Нет системного хранилища паролей (Secret Service). Установите и запустите связку ключей, например "
        "GNOME Keyring или KWallet, и повторите.");
    route("POST", "/id/v1/auth/phone/start", TestResponse::json(200, {{"challenge_id", "c1"}, {"code_length", 4}}));
    // Set before show(), because the start already reads the secure store.
    secure->failAll = true;
    show("PhoneSignInScreen", Mode::server);
    ASSERT_TRUE(spinUntil([&] { return !account::isStarting(state()); })) << "no endless spinner";
    settle();
    EXPECT_EQ(textOf("sign-in-error"), keyring);
    type("phone", QStringLiteral("9161234567"));
    tap("get-code");
    // The view does not change on this refusal, so the wait is really for the model to stop being
    // busy.
    ASSERT_TRUE(waitForView("phone"));
    settle();
    EXPECT_EQ(textOf("sign-in-error"), keyring);
    EXPECT_TRUE(requestsTo("/id/v1/auth/phone/start").isEmpty());

    secure->failAll = false;
    // The number typed earlier is still in the field, so the same tap now goes through.
    tap("get-code");
    ASSERT_TRUE(waitForView("code"));
    // Exactly one request in the whole test shows that the refused tap sent none.
    EXPECT_EQ(requestsTo("/id/v1/auth/phone/start").size(), 1);
}

// A password store that stayed locked at start shows its own view; its "Try again" runs the restore
// again (the unlock prompt once more) and signs the stored session in, with no new sign-in.
TEST_F(SignInScreens, ALockedStoreAtStartShowsItAndTryAgainRestoresTheSession) {
    // The session has to be stored before the screen starts, or there would be nothing to restore
    // behind the lock.
    storeTokens("a1", "r1");
    auto status = std::make_shared<KeyringStatus>();
    KeyringLock lock = KeyringLock::locked;
    // The lock state is captured by reference, so changing the variable below changes what the
    // next query reports. The wrapper is put in place before show(), while storeTokens() above ran
    // without it.
    secureFront = std::make_shared<LockAwareSecureStore>(
        secure, [&lock]() -> QCoro::Task<KeyringLock> { co_return lock; }, status);
    secure->failAll = true;  // the unlock prompt is cancelled
    // The screen gets the same status object as the store, so a change made to it shows up in the
    // lead text.
    show("PhoneSignInScreen", Mode::server, {keyringStatusProvider.overrideWithValue(status)});
    ASSERT_TRUE(waitForView("locked"));
    settle();
    EXPECT_EQ(textOf("sign-in-title"), QStringLiteral("Хранилище паролей заблокировано"));
    EXPECT_EQ(textOf("sign-in-lead"),
              QStringLiteral("Хранилище паролей осталось заблокированным. Разблокируйте его и повторите."));
    EXPECT_FALSE(item("phone")) << "no phone entry: the session is not signed out";
    // Set by hand to play the moment when the unlock prompt is open, without starting a new
    // restore.
    status->setWaitingForUnlock(true);
    settle();
    EXPECT_EQ(textOf("sign-in-lead"),
              QStringLiteral("Хранилище паролей заблокировано: введите его пароль в открывшемся окне."));
    status->setWaitingForUnlock(false);

    // Both have to change: the lock must report unlocked, and the store beneath it must answer
    // reads again.
    secure->failAll = false;
    lock = KeyringLock::unlocked;
    tap("keyring-try-again");
    ASSERT_TRUE(spinUntil([&] { return account::signedInOf(state()) != nullptr; }));
    EXPECT_TRUE(requestsTo("/id/v1/auth/phone/start").isEmpty());
    // The old access token is still the stored one, so the session was restored and not replaced
    // by a fresh sign-in.
    EXPECT_EQ(storedAccess(), QStringLiteral("a1"));
}

TEST_F(SignInScreens, TextsFollowTheAppLanguage) {
    show("PhoneSignInScreen", Mode::demo, {}, true);
    ASSERT_TRUE(item("get-code"));
    EXPECT_EQ(item("get-code")->property("label").toString(), QStringLiteral("Получить код"));
    awaitTask(container->notifier(languageProvider).selectLanguage(AppLanguage::En));
    // The label is looked up again on each pass, because the new language reaches the screen only
    // after a few turns of the event loop.
    ASSERT_TRUE(spinUntil([&] { return item("get-code")->property("label").toString() == QLatin1String("Get code"); }));
    EXPECT_TRUE(showsVisibleText(root, QStringLiteral("Your phone\nnumber")));
}

TEST_F(SignInScreens, BlankNameIsRefused) {
    show("ProfileNameScreen", Mode::server);
    // Signs in a new user while the name screen is already showing, since saving a name needs a
    // session.
    awaitTask(auth().completeSignIn(
        account::Session{QStringLiteral("a"), QStringLiteral("r"), QStringLiteral("u"), QStringLiteral("d"), true}));
    type("first-name", QStringLiteral("   "));
    tap("welcome-next");
    EXPECT_EQ(textOf("name-error"), QStringLiteral("Напишите имя — так вас узнают друзья."));
    // The error text is there at once, but a stray request would take longer to be recorded.
    barrier();
    EXPECT_TRUE(requestsTo("/id/v1/me").isEmpty());
    EXPECT_EQ(state(), AuthState(AuthSignedIn{true}));

    route("PATCH", "/id/v1/me", TestResponse::json(200, TestJson::object()));
    // Typed after the three blanks that are still in the field, so the value to save is "   Ira"
    // and the request must hold only "Ira".
    type("first-name", QStringLiteral("Ira"));
    tap("welcome-next");
    ASSERT_TRUE(spinUntil([&] { return state() == AuthState(AuthSignedIn{false}); }));
    EXPECT_EQ(requestsTo("/id/v1/me").first().json(), TestJson({{"name", "Ira"}})) << "the blanks were trimmed";
}

}  // namespace
}  // namespace orvel::test
