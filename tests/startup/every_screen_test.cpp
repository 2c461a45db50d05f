#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include "RunningProgram.h"
#include "account/session/AuthController.h"
#include "core/locale/AppLocale.h"
#include "core/navigation/ScreenFlags.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderContainer.h"
#include "core/screens/ScreenFactory.h"
#include "core/screens/ScreenRegistry.h"
#include "core/settings/SettingsNotifiers.h"
#include "core/text/AppStrings.h"
#include "design/motion/PageRoute.h"
#include "design/motion/PageStack.h"
#include "shell/routing/RouteTable.h"
#include "shell/routing/Router.h"
#include "shell/shell/AppShell.h"
#include "support/AwaitTask.h"
#include "support/QtPrinters.h"

namespace orvel {
namespace {

using test::RunningProgram;

constexpr QSize kWide{1400, 900};
constexpr QSize kNarrow{700, 900};
// In a list of locations: a picture pasted into the chat open before.
constexpr const char* kPastePicture = "paste a picture";
// In a list of locations: a registered screen or slot built alone.
const QString kSlotPrefix = QStringLiteral("slot:");

// Whether `item` is an instance of the QML type `type` (a QML document's type or a C++ one).
bool isOfType(const QObject* item, const QString& type) {
    for (const QMetaObject* meta = item->metaObject(); meta; meta = meta->superClass()) {
        const QString name = QString::fromLatin1(meta->className());
        if (name == type || name.startsWith(type + QStringLiteral("_QMLTYPE_")) ||
            name.endsWith(QStringLiteral("::") + type))
            return true;
    }
    return false;
}

// The registered types built under `under`, shown or not.
void collectTypes(QQuickItem* under, QSet<QString>& seen, const QStringList& types) {
    for (QQuickItem* child : under->childItems()) {
        for (const QString& type : types)
            if (isOfType(child, type)) seen.insert(type);
        collectTypes(child, seen, types);
    }
}

QQuickItem* findOfType(QQuickItem* under, const QString& type) {
    for (QQuickItem* child : under->childItems()) {
        if (!child->isVisible()) continue;
        if (isOfType(child, type)) return child;
        if (QQuickItem* deep = findOfType(child, type)) return deep;
    }
    return nullptr;
}

// Every route of the table and every slot an area registered, opened in the running program in both
// widths and both languages. A QML fault fails the test through the check every test program has;
// the trace names the route, the width and the language.
class EveryScreen : public ::testing::Test {
protected:
    void SetUp() override {
        program = std::make_unique<RunningProgram>(kWide);
        ASSERT_TRUE(program->problem().isEmpty()) << program->problem().toStdString();
        for (const QString& name : ScreenRegistry::instance().names())
            typeOf.insert(name, ScreenRegistry::instance().sourceFor(name).type);
    }
    void TearDown() override {
        program.reset();
        applyAppLocale(QStringLiteral("ru"));
    }

    shell::Router& router() { return *program->shell()->router(); }

    // The screen the router shows for the location it is on.
    QString screenShown() {
        const auto page = shell::RouteTable::application().resolve(router().currentLocation());
        if (!page) return {};
        if (page->name == QLatin1String("shell")) return page->screenArguments.value("branchScreen").toString();
        return page->screen;
    }
    bool pageSettled() {
        design::PageStack* stack = program->shell()->pageStack();
        design::PageRoute* route = stack ? stack->currentRoute() : nullptr;
        return !route || route->progress() == 1.0;
    }

    QStringList unseen() const {
        QStringList out;
        for (auto it = typeOf.cbegin(); it != typeOf.cend(); ++it)
            if (!seen.contains(it.value())) out << it.key();
        out.sort();
        return out;
    }

    // Builds the registered screen or slot over the root's content, with sample properties.
    void openSlot(const QString& name) {
        SCOPED_TRACE(name.toStdString());
        static const QHash<QString, QVariantMap> samples = {
            {"PlaceholderPage", {{"screenName", "FeedTab"}}},
        };
        QQuickItem* root = program->root();
        QQmlComponent* component = ScreenFactory::forEngine(qmlEngine(root))->component(name);
        ASSERT_TRUE(component && component->isReady()) << (component ? component->errorString().toStdString() : "");
        std::unique_ptr<QObject> made(component->createWithInitialProperties(samples.value(name), qmlContext(root)));
        auto* item = qobject_cast<QQuickItem*>(made.get());
        ASSERT_TRUE(item) << component->errorString().toStdString();
        item->setParentItem(root);
        item->setSize(root->size());
        item->setZ(100);
        program->run(1500);
        collectTypes(root, seen, typeOf.values());
        made.reset();
        program->run(100);
    }

    // Pastes the host's clipboard picture into the open chat's composer and sends it.
    void pastePicture() {
        ASSERT_TRUE(program->runUntil([&] { return program->visible("composer") != nullptr; }));
        program->visible("composer")->forceActiveFocus();
        QTest::keySequence(program->window(), QKeySequence::Paste);
        // The sheet shows the media area's tile of the picture before it is sent.
        ASSERT_TRUE(program->runUntil([&] { return findOfType(program->root(), typeOf.value("PickedFileTile")); }))
            << "no tile of the pasted picture on its sheet";
        collectTypes(program->root(), seen, typeOf.values());
        ASSERT_TRUE(program->tap("send-go")) << "no sheet for the pasted picture";
        ASSERT_TRUE(program->runUntil([&] {
            return findOfType(program->root(), typeOf.value("MessageAttachmentView"));
        })) << "the sent picture is not shown";
        program->run(1500);
        collectTypes(program->root(), seen, typeOf.values());
    }

    // Opens `location`, waits until its screen is built and every transition has ended, and lets it
    // run for a while (its loads answer, its animations play).
    void open(const QString& location) {
        SCOPED_TRACE(location.toStdString());
        router().go(location);
        const QString screen = screenShown();
        ASSERT_FALSE(screen.isEmpty()) << "no route for " << router().currentLocation().toStdString();
        const QString type = typeOf.value(screen);
        ASSERT_FALSE(type.isEmpty()) << screen.toStdString() << " is registered by no area";
        const bool shown = program->runUntil([&] { return pageSettled() && findOfType(program->root(), type); });
        EXPECT_TRUE(shown) << screen.toStdString() << " (" << type.toStdString() << ") never showed for "
                           << router().currentLocation().toStdString();
        program->run(1500);
        collectTypes(program->root(), seen, typeOf.values());
    }

    void selectLanguage(AppLanguage language) {
        test::awaitTask(program->container().notifier(languageProvider).selectLanguage(language));
        ASSERT_TRUE(program->runUntil([&] { return !program->shell()->retranslatePending(); }));
        program->run(300);
    }

    // Each location in both widths and both languages, Russian last; `before` runs before each.
    void sweep(const QStringList& locations, const std::function<void()>& before = {}) {
        for (AppLanguage language : {AppLanguage::En, AppLanguage::Ru}) {
            selectLanguage(language);
            for (QSize size : {kWide, kNarrow}) {
                SCOPED_TRACE(QStringLiteral("%1, %2 px")
                                 .arg(language == AppLanguage::En ? "en" : "ru")
                                 .arg(size.width())
                                 .toStdString());
                program->resize(size);
                for (const QString& location : locations) {
                    if (before) before();
                    if (location == QLatin1String(kPastePicture))
                        pastePicture();
                    else if (location.startsWith(kSlotPrefix))
                        openSlot(location.mid(kSlotPrefix.size()));
                    else
                        open(location);
                }
            }
        }
        program->resize(kWide);
    }

    std::unique_ptr<RunningProgram> program;
    QHash<QString, QString> typeOf;  // registered name → QML type
    QSet<QString> seen;              // registered types shown so far
};

TEST_F(EveryScreen, EveryRouteAndSlotOpensWithoutAQmlFault) {
    // First start, signed out: onboarding, and the computer link that is always allowed.
    ASSERT_TRUE(program->runUntil([&] { return router().currentLocation() == QLatin1String("/hello"); }))
        << router().currentLocation().toStdString();
    sweep({"/", "/hello"});
    router().go(QStringLiteral("/hello"));
    ASSERT_TRUE(program->tap("skip"));
    ASSERT_TRUE(program->tap("onboarding-next"));
    ASSERT_TRUE(program->runUntil([&] { return router().currentLocation() == QLatin1String("/login"); }))
        << router().currentLocation().toStdString();
    sweep({"/login"});

    // A new account through the demo twins: phone, code, then the name.
    router().go(QStringLiteral("/login"));
    ASSERT_TRUE(program->type("phone", QStringLiteral("9161234567")));
    ASSERT_TRUE(program->tap("get-code"));
    ASSERT_TRUE(program->type("code", QStringLiteral("0927")));
    ASSERT_TRUE(program->runUntil([&] { return router().currentLocation() == QLatin1String("/welcome"); }))
        << router().currentLocation().toStdString();
    sweep({"/welcome"});
    router().go(QStringLiteral("/welcome"));
    ASSERT_TRUE(program->type("first-name", QStringLiteral("Anya")));
    ASSERT_TRUE(program->tap("welcome-next"));
    ASSERT_TRUE(program->runUntil([&] { return router().currentLocation() == QLatin1String("/chats"); }))
        << router().currentLocation().toStdString();

    // Signed in: every other route, with the demo's chats and people as arguments; the memory screen
    // is switched on for it. A picture pasted into a chat shows the picked file and the attachment.
    memoryScreenEnabled().setValue(true);
    sweep({"/chats",
           "/feed",
           "/orvel",
           "/calls",
           "/chat/dm_lena",
           kPastePicture,
           "/chat/family",
           "/chat/dm_scam",
           "/chat/bar",
           "/chat/orvel",
           "/contacts",
           "/profile",
           "/settings",
           "/invites",
           "/devices",
           "/cards",
           "/ondevice",
           "/memory",
           "/secretary",
           "/bookings",
           "/day",
           "/health",
           "/notes",
           "/tasks",
           "/habits",
           "/money",
           "/business",
           "/find",
           "/find?sector=beauty",
           "/link#abcdefghijklmnop_0123-XYZ",
           "/call/lena?chat=dm_lena&title=Lena",
           "/call/ira?chat=family&video=1&m=ira,oleg&title=Family",
           "/chats"});
    memoryScreenEnabled().setValue(false);

    // The computer link, signed out each time: the demo's link service lets the computer in.
    sweep({"/link-pc"}, [&] {
        ASSERT_TRUE(program->runUntil([&] { return router().currentLocation() == QLatin1String("/chats"); }))
            << "the link signs the computer in, not " << router().currentLocation().toStdString();
        test::awaitTask(program->container().notifier(account::authControllerProvider).signOut());
        ASSERT_TRUE(program->runUntil([&] { return router().currentLocation() == QLatin1String("/login"); }))
            << router().currentLocation().toStdString();
    });
    ASSERT_TRUE(program->runUntil([&] { return router().currentLocation() == QLatin1String("/chats"); }))
        << "the link signs the computer in, not " << router().currentLocation().toStdString();

    // Every slot was built by the screen that hosts it (a host that cannot reach the registry builds
    // none). Only the placeholder of an unbuilt screen and the page shown while the session is restored
    // are out of the routes' reach: they are built over the pages alone.
    const QStringList outOfReach = {"PlaceholderPage", "WelcomeScreen"};
    QStringList alone;
    for (const QString& name : unseen()) {
        EXPECT_TRUE(outOfReach.contains(name)) << name.toStdString() << " is registered and no screen built it";
        alone << kSlotPrefix + name;
    }
    sweep(alone);
    EXPECT_EQ(unseen(), QStringList()) << "registered, never built";
}

}  // namespace
}  // namespace orvel
