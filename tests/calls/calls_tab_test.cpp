// The calls tab in a real window: the sample rows only in the demonstration, the missed filter, and
// taps that open the call route, the receptionist and the contacts.

#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQuickItem>

#include "calls/CallsArea.h"
#include "calls/CallsQml.h"
#include "calls/ControllerRig.h"
#include "calls/controller/CallProviders.h"
#include "calls/tab/CallsTabModel.h"
#include "chats/conversation/CallAvailability.h"
#include "core/hooks/ShellInputs.h"
#include "core/providers/ProviderScope.h"
#include "data/net/NetProviders.h"
#include "design/theme/OrvelTheme.h"
#include "shell/routing/RouterProvider.h"
#include "support/SettingsKit.h"

namespace orvel::calls {
namespace {

class CallsTabTest : public test::CallsQml {
protected:
    // Without a server the default configuration puts the tab into its demonstration. This name
    // hides the harness's own show(), so the call that opens the window has to be qualified.
    void show(std::optional<QString> server) {
        data::ServerConfig config = server ? data::ServerConfig::fromOrigin(*server) : data::ServerConfig{};
        scope = std::make_unique<ProviderScope>(
            std::vector<ProviderOverride>{settings.override(), data::serverConfigProvider.overrideWithValue(config),
                                          sessionStateProvider.overrideWithValue(AuthState::signedIn())});
        scope->attachTo(qml().rootContext());
        ASSERT_TRUE(create("import QtQuick\nimport Orvel.Calls\nCallsTab {}\n"));
        ASSERT_TRUE(QmlHarness::show({420, 900}));
    }
    static QQuickItem* find(QQuickItem* item, const QString& name) { return findIn(item, name, true); }
    QQuickItem* item(const QString& name) { return find(root, name); }
    // Clicks the centre of the item in scene coordinates through the window, so the tap takes the
    // same path as a user's and the item has to be where it can be hit.
    void tap(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_TRUE(target) << name.toStdString();
        pointer->click(target->mapToScene(QPointF(target->width() / 2, target->height() / 2)));
        settle();
    }
    // Looks up just the five sample ids and returns them in this order, whatever order the rows
    // have on screen.
    QStringList rowIds() {
        QStringList out;
        for (const char* id : {"c1", "c2", "c3", "c4", "c5"})
            if (item(QStringLiteral("call-row-") + QLatin1String(id))) out << QString::fromLatin1(id);
        return out;
    }
    // Reads the router from the scope the tab itself is attached to, so it sees the navigation the
    // taps cause.
    QString location() { return scope->container().read(shell::routerProvider)->currentLocation(); }

    test::SettingsKit settings;
};

TEST_F(CallsTabTest, TheDemonstrationShowsTheFiveSampleRowsAndTheMissedFilterLeavesOne) {
    show(std::nullopt);
    EXPECT_EQ(rowIds(), (QStringList{"c1", "c2", "c3", "c4", "c5"}));
    EXPECT_FALSE(item(QStringLiteral("calls-empty")));
    // Searched inside the row of c2, because the object name call-name is not unique to one row.
    QQuickItem* missedName = find(item(QStringLiteral("call-row-c2")), QStringLiteral("call-name"));
    ASSERT_TRUE(missedName);
    EXPECT_EQ(missedName->property("text").toString(), QStringLiteral("Мама"));
    EXPECT_EQ(missedName->property("color").value<QColor>(), design::OrvelTheme::instance()->colors().danger);
    tap(QStringLiteral("tab-Пропущенные"));
    // c2 is the one missed call among the samples, the same row whose name is drawn in the danger
    // colour above.
    EXPECT_EQ(rowIds(), QStringList{"c2"});
    tap(QStringLiteral("tab-Все"));
    EXPECT_EQ(rowIds().size(), 5);
}

TEST_F(CallsTabTest, RowsAndButtonsOpenTheirRoutes) {
    show(std::nullopt);
    // Kept so that each case below starts from the same place.
    const QString home = location();
    struct Case {
        const char* target;
        const char* route;
    };
    // The direct call needs no query at all. The group call carries an empty m, which marks the
    // member list as present, and its title as percent-encoded UTF-8, where %2C%20 is the comma
    // and the space.
    for (const Case& c :
         {Case{"call-row-c2", "/call/mama"},
          Case{"call-row-c3", "/call/bar?m=&title=%D0%A1%D0%BC%D0%B5%D0%BD%D0%B0%2C%20%D0%B1%D0%B0%D1%80"},
          Case{"secretary-row", "/secretary"}, Case{"new-call", "/contacts"},
          // The narrow header's profile chip, without the shell's QML around the tab.
          Case{"header-profile", "/profile"}}) {
        tap(QString::fromUtf8(c.target));
        EXPECT_EQ(location(), QString::fromUtf8(c.route)) << c.target;
        // Without going back, a tap that did nothing could be judged by the location the previous
        // case left behind.
        scope->container().read(shell::routerProvider)->go(home);
        settle();
    }
}

TEST_F(CallsTabTest, WithAServerThereIsNoHistoryButTheReceptionistRowAndTheEmptyText) {
    // Any configured server ends the demonstration, so the sample rows must be gone even though
    // nothing has answered yet.
    show(QStringLiteral("https://api.orvel.test"));
    EXPECT_TRUE(rowIds().isEmpty());
    EXPECT_TRUE(item(QStringLiteral("secretary-row")));
    QQuickItem* empty = item(QStringLiteral("calls-empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->property("text").toString(),
              QStringLiteral("Звонков пока нет. Позвонить можно из любого чата — кнопка с трубкой вверху."));
    // Gives null if the property holds another type, which the assertion below catches before the
    // model is used.
    auto* model = qobject_cast<CallsTabModel*>(root->property("model").value<QObject*>());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->missedCount(), 0);
}

TEST(CallsAreaHook, TheChatsKnowWhetherAControllerExists) {
    AreaInstall install;
    // Installed before either container is read, since the chats' provider is expected to answer
    // from the calls' controller only once the area is in place.
    calls::installCallsArea(install);
    test::ControllerRig rig;
    // A null controller stands for no calls at all. Each case has its own container, because the
    // override is given when the container is built.
    ProviderContainer none({callControllerProvider.overrideWithValue(nullptr)});
    EXPECT_FALSE(none.read(chats::callControllerAvailableProvider));
    ProviderContainer some({callControllerProvider.overrideWithValue(rig.controller)});
    EXPECT_TRUE(some.read(chats::callControllerAvailableProvider));
}

}  // namespace
}  // namespace orvel::calls
