// The calls tab in a real window: the sample rows only in the demonstration, the missed filter, and
// taps that open the call route, the receptionist and the contacts.

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "calls/CallsArea.h"
#include "calls/ControllerRig.h"
#include "calls/controller/CallProviders.h"
#include "calls/tab/CallsTabModel.h"
#include "support/SettingsKit.h"
#include "chats/conversation/CallAvailability.h"
#include "data/net/NetProviders.h"
#include "design/DesignQmlTypes.h"
#include "design/theme/OrvelTheme.h"
#include "core/providers/ProviderScope.h"
#include "shell/routing/RouterProvider.h"
#include "core/hooks/ShellInputs.h"
#include "core/text/AppStrings.h"
#include "support/PointerDriver.h"

void qml_register_types_Orvel_Calls();
void qml_register_types_Orvel_Core();

namespace orvel::calls {
namespace {

class CallsTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        [[maybe_unused]] volatile auto calls = &qml_register_types_Orvel_Calls;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto foundation = &qml_register_types_Orvel_Core;
        if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        AppStrings::setCurrent(AppStrings::russian());
        design::OrvelTheme::instance()->setKind(design::OrvelThemeKind::day);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
    }
    void TearDown() override {
        delete root;
        pointer.reset();
        window.reset();
        engine.reset();
        scope.reset();
    }
    void show(std::optional<QString> server) {
        ServerConfig config = server ? ServerConfig::fromOrigin(*server) : ServerConfig{};
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(), serverConfigProvider.overrideWithValue(config), sessionStateProvider.overrideWithValue(AuthState::signedIn())});
        scope->attachTo(engine->rootContext());
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Orvel.Calls\nCallsTab {}\n", QUrl(QStringLiteral("qrc:/test/Tab.qml")));
        root = qobject_cast<QQuickItem*>(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window = std::make_unique<QQuickWindow>();
        window->resize(420, 900);
        root->setSize(QSizeF(420, 900));
        root->setParentItem(window->contentItem());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        pointer = std::make_unique<test::PointerDriver>(window.get());
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(QQuickTest::qWaitForPolish(window.get(), 2000));
    }
    static QQuickItem* find(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == name && child->isVisible()) return child;
            if (QQuickItem* deep = find(child, name)) return deep;
        }
        return nullptr;
    }
    QQuickItem* item(const QString& name) { return find(root, name); }
    void tap(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_TRUE(target) << name.toStdString();
        pointer->click(target->mapToScene(QPointF(target->width() / 2, target->height() / 2)));
        settle();
    }
    QStringList rowIds() {
        QStringList out;
        for (const char* id : {"c1", "c2", "c3", "c4", "c5"})
            if (item(QStringLiteral("call-row-") + QLatin1String(id))) out << QString::fromLatin1(id);
        return out;
    }
    QString location() { return scope->container().read(routerProvider)->currentLocation(); }

    test::SettingsKit settings;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<test::PointerDriver> pointer;
    QQuickItem* root = nullptr;
};

TEST_F(CallsTabTest, TheDemonstrationShowsTheFiveSampleRowsAndTheMissedFilterLeavesOne) {
    show(std::nullopt);
    EXPECT_EQ(rowIds(), (QStringList{"c1", "c2", "c3", "c4", "c5"}));
    EXPECT_FALSE(item(QStringLiteral("calls-empty")));
    QQuickItem* missedName = find(item(QStringLiteral("call-row-c2")), QStringLiteral("call-name"));
    ASSERT_TRUE(missedName);
    EXPECT_EQ(missedName->property("text").toString(), QStringLiteral("Мама"));
    EXPECT_EQ(missedName->property("color").value<QColor>(), design::OrvelTheme::instance()->colors().danger);
    tap(QStringLiteral("tab-Пропущенные"));
    EXPECT_EQ(rowIds(), QStringList{"c2"});
    tap(QStringLiteral("tab-Все"));
    EXPECT_EQ(rowIds().size(), 5);
}

TEST_F(CallsTabTest, RowsAndButtonsOpenTheirRoutes) {
    show(std::nullopt);
    const QString home = location();
    struct Case {
        const char* target;
        const char* route;
    };
    for (const Case& c : {Case{"call-row-c2", "/call/mama"},
                          Case{"call-row-c3", "/call/bar?m=&title=%D0%A1%D0%BC%D0%B5%D0%BD%D0%B0%2C%20%D0%B1%D0%B0%D1%80"},
                          Case{"secretary-row", "/secretary"}, Case{"new-call", "/contacts"}}) {
        tap(QString::fromUtf8(c.target));
        EXPECT_EQ(location(), QString::fromUtf8(c.route)) << c.target;
        scope->container().read(routerProvider)->go(home);
        settle();
    }
}

TEST_F(CallsTabTest, WithAServerThereIsNoHistoryButTheReceptionistRowAndTheEmptyText) {
    show(QStringLiteral("https://api.orvel.test"));
    EXPECT_TRUE(rowIds().isEmpty());
    EXPECT_TRUE(item(QStringLiteral("secretary-row")));
    QQuickItem* empty = item(QStringLiteral("calls-empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->property("text").toString(),
              QStringLiteral("Звонков пока нет. Позвонить можно из любого чата — кнопка с трубкой вверху."));
    auto* model = qobject_cast<CallsTabModel*>(root->property("model").value<QObject*>());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->missedCount(), 0);
}

TEST(CallsAreaHook, TheChatsKnowWhetherAControllerExists) {
    AreaInstall install;
    calls::installCallsArea(install);
    test::ControllerRig rig;
    ProviderContainer none({callControllerProvider.overrideWithValue(nullptr)});
    EXPECT_FALSE(none.read(callControllerAvailableProvider));
    ProviderContainer some({callControllerProvider.overrideWithValue(rig.controller)});
    EXPECT_TRUE(some.read(callControllerAvailableProvider));
}

}  // namespace
}  // namespace orvel::calls
