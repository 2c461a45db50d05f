/*
 * Drives toast notices and a pull-to-refresh list in small QML scenes and reads the result back
 * from named items. Two clocks matter: `run` advances the kit's timers, which decide how long a
 * notice stays, while `animate` advances only Qt Quick's animations, such as fades and the list's
 * return. Each wait must use the clock that owns the effect.
 */
#include "QmlTestSupport.h"

#include "design/kit/KitTexts.h"
#include "support/AnimationTime.h"

using namespace orvel;
using namespace orvel::design;
using namespace orvel::design::test;

namespace {

class Notices : public QmlScene {
protected:
    void TearDown() override {
        QmlScene::TearDown();
        // A test may switch the strings to English, and they are shared by the process, so Russian
        // is put back for the next one.
        AppStrings::setCurrent(AppStrings::russian());
    }
    // A hidden notice keeps its last text, so visibility is checked first and hidden reads as an
    // empty string.
    QString shown() { return find("snackNotice")->isVisible() ? prop("snackText", "text").toString() : QString(); }
    // Runs Qt Quick's animations (not the kit's clock).
    void animate(qint64 ms) {
        animations.run(ms);
        settle();
    }

    orvel::test::AnimationTime animations;
};

}  // namespace

TEST_F(Notices, SnacksQueueFourSecondsEach) {
    load(R"(
SnackHost {
    Item {
        id: screen
        objectName: "screen"
        function notify(text) { Kit.showSnack(screen, text) }
        function soon(feature) { Kit.showComingSoon(screen, feature) }
    }
}
)");
    QQuickItem* screen = find("screen");
    QMetaObject::invokeMethod(screen, "notify", Q_ARG(QVariant, QStringLiteral("Сохранено")));
    QMetaObject::invokeMethod(screen, "soon", Q_ARG(QVariant, QStringLiteral("Звонки")));
    animate(200);  // the notice fades in
    EXPECT_EQ(shown(), QString("Сохранено"));
    // The fade used the other clock, so the first notice has lived 3990 ms here; the next 10 ms
    // complete its 4000 and bring up the queued one.
    run(3990);
    EXPECT_EQ(shown(), QString("Сохранено"));
    run(10);
    EXPECT_EQ(prop("snackText", "text").toString(), QString("Звонки — в следующей версии"));
    run(4000);
    animate(200);
    EXPECT_EQ(shown(), QString());

    AppStrings::setCurrent(AppStrings::english());
    QMetaObject::invokeMethod(screen, "soon", Q_ARG(QVariant, QStringLiteral("Calls")));
    EXPECT_EQ(prop("snackText", "text").toString(), QString("Calls is coming in the next version"));
}

TEST_F(Notices, PullToRefreshRunsAndAFailureShowsASnack) {
    load(R"(
SnackHost {
    property var pending: null
    property int refreshes: 0
    RefreshList {
        objectName: "refresh"
        anchors.fill: parent
        refresh: function() {
            refreshes++
            return new Promise(function(resolve, reject) { pending = { resolve: resolve, reject: reject } })
        }
        ListView {
            objectName: "list"
            anchors.fill: parent
            model: 30
            delegate: Rectangle { width: 400; height: 60; color: index % 2 ? "#eeeeee" : "#ffffff" }
        }
    }
    function settleRefresh(ok) { if (ok) pending.resolve(); else pending.reject("offline") }
}
)");
    QObject* model = find("refresh")->property("model").value<QObject*>();
    ASSERT_TRUE(model);
    // The first pull is resolved and the second rejected, so the failure text read after the loop
    // comes from the second.
    for (bool ok : {true, false}) {
        pointer->drag({200, 100}, {200, 300}, 400, 125, 30);
        EXPECT_TRUE(model->property("refreshing").toBool()) << ok;
        EXPECT_EQ(root->property("refreshes").toInt(), ok ? 1 : 2);
        QMetaObject::invokeMethod(root, "settleRefresh", Q_ARG(QVariant, ok));
        // Promise reactions run after the settling call returns, so events are processed before
        // the flag is read.
        QCoreApplication::processEvents();
        EXPECT_FALSE(model->property("refreshing").toBool());
        animate(400);  // the list returns to its top
    }
    EXPECT_EQ(prop("snackText", "text").toString(), QString("Не удалось обновить"));
    EXPECT_EQ(haptics.medium, 2);

    // A pull that starts below the top of the list does not refresh.
    QQuickItem* list = find("list");
    // The 200 px drag is shorter than the 300 px already scrolled, so the count stays at 2.
    list->setProperty("contentY", 300.0);
    pointer->drag({200, 100}, {200, 300}, 400, 125, 30);
    EXPECT_EQ(root->property("refreshes").toInt(), 2);
}
