#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "AccountWorld.h"
#include "account/AccountQmlTypes.h"
#include "account/signin/PhoneSignInModel.h"
#include "design/DesignQmlTypes.h"
#include "design/theme/OrvelTheme.h"
#include "data/net/OnlineStatus.h"
#include "foundation/shell/AppRootEntry.h"
#include "foundation/shell/AppShell.h"
#include "support/PointerDriver.h"

void qml_register_types_Orvel_Foundation();

namespace orvel::test {
namespace {

// The account screens in a real QML engine and window on the offscreen platform, over the account
// world's provider scope.
class SignInScreens : public AccountWorld {
protected:
    void SetUp() override {
        AccountWorld::SetUp();
        [[maybe_unused]] volatile auto account = &qml_register_types_Orvel_Account;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto foundation = &qml_register_types_Orvel_Foundation;
        registerShellQml();
        [[maybe_unused]] static const bool software = [] {
            if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
                QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            return true;
        }();
        design::OrvelTheme::instance()->setKind(design::OrvelThemeKind::day);
    }
    void TearDown() override {
        delete root;
        root = nullptr;
        window.reset();
        shell.reset();
        engine.reset();
        AccountWorld::TearDown();
    }

    // With `withShell`, the screen runs under the real shell (its texts and router).
    void show(const char* type, Mode mode, std::vector<ProviderOverride> extra = {}, bool withShell = false) {
        start(mode, std::move(extra));
        ASSERT_TRUE(spinUntil([&] { return !account::isStarting(state()); }));
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        if (withShell) {
            awaitTask(settings->saveLanguage(AppLanguage::Ru));  // the shell applies the app language
            shell = std::make_unique<AppShell>(*container, engine.get());
        }
        scope->attachTo(engine->rootContext());
        QQmlComponent component(engine.get());
        component.setData(QByteArray("import Orvel.Account\n") + type + " {}\n", QUrl(QStringLiteral("qrc:/test/Screen.qml")));
        root = qobject_cast<QQuickItem*>(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window = std::make_unique<QQuickWindow>();
        window->resize(420, 900);
        root->setSize(QSizeF(420, 900));
        root->setParentItem(window->contentItem());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        pointer = std::make_unique<PointerDriver>(window.get());
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        if (window && window->isExposed()) {
            EXPECT_TRUE(QQuickTest::qWaitForPolish(window.get(), 2000));
        }
    }
    // The visible item of that name (the views swap in and out).
    QQuickItem* item(const char* name) { return findVisible(root, QString::fromLatin1(name)); }
    static QQuickItem* findVisible(QQuickItem* under, const QString& name) {
        if (!under) return nullptr;
        for (QQuickItem* child : under->childItems()) {
            if (child->objectName() == name && child->isVisible()) return child;
            if (QQuickItem* deep = findVisible(child, name)) return deep;
        }
        return nullptr;
    }
    // Every visible item of that name under `under`, through the visual tree.
    static QList<QQuickItem*> allVisible(QQuickItem* under, const QString& name) {
        QList<QQuickItem*> out;
        for (QQuickItem* child : under->childItems()) {
            if (child->objectName() == name && child->isVisible()) out << child;
            out << allVisible(child, name);
        }
        return out;
    }
    static bool showsText(QQuickItem* under, const QString& text) {
        for (QQuickItem* child : under->childItems()) {
            if (child->isVisible() && child->property("text").toString() == text) return true;
            if (showsText(child, text)) return true;
        }
        return false;
    }
    QList<QQuickItem*> codeBoxes() { return allVisible(item("code-boxes"), QStringLiteral("code-box")); }
    QString textOf(const char* name) {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QStringLiteral("(no %1)").arg(QLatin1String(name));
    }
    void tap(const char* name) {
        QQuickItem* i = item(name);
        ASSERT_TRUE(i) << name;
        pointer->click(i->mapToScene(QPointF(i->width() / 2, i->height() / 2)));
        settle();
    }
    void type(const char* name, const QString& text) {
        QQuickItem* field = item(name);
        ASSERT_TRUE(field) << name;
        QQuickItem* input = field->objectName() == QLatin1String("code") ? field : field->findChild<QQuickItem*>("fieldInput");
        ASSERT_TRUE(input);
        input->forceActiveFocus();
        for (QChar c : text) QTest::keyClick(window.get(), c.toLatin1());
        settle();
    }
    account::PhoneSignInModel* signInModel() {
        return root->property("model").value<account::PhoneSignInModel*>();
    }
    bool waitForView(const char* view) {
        return spinUntil([&] { return signInModel()->view() == QLatin1String(view) && !signInModel()->busy(); });
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<PointerDriver> pointer;
    QQuickItem* root = nullptr;
};

TEST_F(SignInScreens, FourDigitsSubmitOnceAndAgainAfterARetypedDigit) {
    route("POST", "/id/v1/auth/phone/start", TestResponse::json(200, {{"challenge_id", "c1"}, {"code_length", 4}}));
    route("POST", "/id/v1/auth/phone/verify", TestResponse::json(400, {{"error", {{"code", "bad_code"}, {"message", "Неверный код"}}}}));
    show("PhoneSignInScreen", Mode::server);
    type("phone", QStringLiteral("9161234567"));
    tap("get-code");
    ASSERT_TRUE(waitForView("code"));
    settle();
    EXPECT_EQ(textOf("code-hint"), QStringLiteral("Отправили SMS с кодом на +7 916 123-45-67."));
    const QList<QQuickItem*> boxes = codeBoxes();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_EQ(boxes.first()->width(), 44 + 14);

    type("code", QStringLiteral("1a2b3"));
    EXPECT_EQ(item("code")->property("text").toString(), QStringLiteral("123")) << "no letters";
    EXPECT_TRUE(requestsTo("/id/v1/auth/phone/verify").isEmpty());
    type("code", QStringLiteral("45"));
    EXPECT_EQ(item("code")->property("text").toString(), QStringLiteral("1234")) << "no more digits than the length";
    ASSERT_TRUE(waitForView("code"));
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(requestsTo("/id/v1/auth/phone/verify").size(), 1) << "submitted once, without pressing Sign in";
    EXPECT_EQ(requestsTo("/id/v1/auth/phone/verify").first().json()["code"], "1234");
    EXPECT_EQ(textOf("sign-in-error"), QStringLiteral("Неверный код"));

    item("code")->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    type("code", QStringLiteral("9"));
    ASSERT_TRUE(spinUntil([&] { return requestsTo("/id/v1/auth/phone/verify").size() == 2; }));
    EXPECT_EQ(requestsTo("/id/v1/auth/phone/verify").last().json()["code"], "1239");
    EXPECT_EQ(signInModel()->codeText(), QStringLiteral("1239")) << "the code controller follows the field";
}

TEST_F(SignInScreens, SixDigitCodesGetNarrowerBoxes) {
    route("POST", "/id/v1/auth/phone/start", TestResponse::json(200, {{"challenge_id", "c1"}, {"code_length", 6}}));
    show("PhoneSignInScreen", Mode::server);
    signInModel()->setPhoneText(QStringLiteral("9161234567"));
    signInModel()->requestCode();
    ASSERT_TRUE(waitForView("code"));
    settle();
    const QList<QQuickItem*> boxes = codeBoxes();
    ASSERT_EQ(boxes.size(), 6);
    EXPECT_EQ(boxes.first()->width(), 38 + 10);
}

TEST_F(SignInScreens, WaitlistShowsThePlaceAndTheWaitingTime) {
    struct Case {
        int position;
        int etaHours;
        const char* positionText;
        const char* etaText;
    };
    const Case cases[] = {
        {12, 0, "12", "Скоро пустим — пришлём уведомление."},
        {3, 5, "3", "Примерно через 5 часов. Пришлём уведомление."},
        {0, 25, "—", "Примерно через 2 дня. Пришлём уведомление."},
    };
    route("POST", "/id/v1/auth/phone/start", TestResponse::json(200, {{"challenge_id", "c1"}, {"code_length", 4}}));
    show("PhoneSignInScreen", Mode::server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.etaHours);
        route("POST", "/id/v1/auth/phone/verify",
              TestResponse::json(200, {{"next", "waitlist"}, {"waitlist_token", "w"}, {"position", c.position}, {"eta_hours", c.etaHours}}));
        awaitTask(auth().startPhoneSignIn(QStringLiteral("9161234567")));
        awaitTask(auth().verifyCode(QStringLiteral("1234")));
        ASSERT_TRUE(waitForView("waitlist"));
        settle();
        EXPECT_EQ(textOf("wait-position"), QString::fromUtf8(c.positionText));
        EXPECT_EQ(textOf("wait-eta"), QString::fromUtf8(c.etaText));
        EXPECT_TRUE(item("check-place"));
        auth().backToPhoneEntry();
    }
}

TEST_F(SignInScreens, DemoNewUserGoesFromCodeToTheNameScreen) {
    show("PhoneSignInScreen", Mode::demo);
    type("phone", QStringLiteral("9161234567"));
    tap("get-code");
    ASSERT_TRUE(waitForView("code"));
    type("code", QStringLiteral("0927"));
    ASSERT_TRUE(spinUntil([&] { return state() == AuthState(AuthSignedIn{true}); }));
}

class Connectivity : public ConnectivitySource {
public:
    QList<ConnectionType> current() override { return types; }
    QList<ConnectionType> types{ConnectionType::none};
};

TEST_F(SignInScreens, OfflineShowsTheNoConnectionNoticeUntilARetryFindsTheNetwork) {
    auto connectivity = std::make_shared<Connectivity>();
    show("PhoneSignInScreen", Mode::demo, {connectivitySourceProvider.overrideWithValue(connectivity)}, true);
    EXPECT_FALSE(item("sign-in-page"));
    ASSERT_TRUE(item("no-network"));
    EXPECT_TRUE(showsText(item("no-network"), QStringLiteral("Нет сети")));
    connectivity->types = {ConnectionType::ethernet};
    signInModel()->retryConnection();
    settle();
    EXPECT_TRUE(item("sign-in-page"));
    EXPECT_FALSE(item("no-network"));
}

TEST_F(SignInScreens, TextsFollowTheAppLanguage) {
    show("PhoneSignInScreen", Mode::demo, {}, true);
    ASSERT_TRUE(item("get-code"));
    EXPECT_EQ(item("get-code")->property("label").toString(), QStringLiteral("Получить код"));
    awaitTask(container->notifier(languageProvider).selectLanguage(AppLanguage::En));
    ASSERT_TRUE(spinUntil([&] { return item("get-code")->property("label").toString() == QLatin1String("Get code"); }));
    EXPECT_TRUE(showsText(root, QStringLiteral("Your phone\nnumber")));
}

TEST_F(SignInScreens, BlankNameIsRefused) {
    show("ProfileNameScreen", Mode::server);
    awaitTask(auth().completeSignIn(account::Session{QStringLiteral("a"), QStringLiteral("r"), QStringLiteral("u"), QStringLiteral("d"), true}));
    type("first-name", QStringLiteral("   "));
    tap("welcome-next");
    EXPECT_EQ(textOf("name-error"), QStringLiteral("Напишите имя — так вас узнают друзья."));
    spinUntil([] { return false; }, 30);
    EXPECT_TRUE(requestsTo("/id/v1/me").isEmpty());
    EXPECT_EQ(state(), AuthState(AuthSignedIn{true}));

    route("PATCH", "/id/v1/me", TestResponse::json(200, TestJson::object()));
    type("first-name", QStringLiteral("Ira"));
    tap("welcome-next");
    ASSERT_TRUE(spinUntil([&] { return state() == AuthState(AuthSignedIn{false}); }));
    EXPECT_EQ(requestsTo("/id/v1/me").first().json(), TestJson({{"name", "Ira"}})) << "the blanks were trimmed";
}

}  // namespace
}  // namespace orvel::test
