// The blocked bar and the block confirmation as real QML in an offscreen window.

#include <gtest/gtest.h>

#include "ChatListScene.h"
#include "ChatsBackendKit.h"
#include "chats/blocking/BlockedBannerModel.h"
#include "chats/blocking/BlockedUsers.h"
#include "core/providers/ProviderScope.h"
#include "data/net/NetProviders.h"
#include "support/BackendBarrier.h"

namespace orvel::chats {
namespace {

using test::spinUntil;
using test::TestJson;
using test::TestResponse;

// SnackHost surrounds the page stack so that notices have a place to appear. The bar's peer is u1,
// the same id that SetUp puts in the server's list, and its objectName is what the tests look it
// up by.
constexpr const char* kScene = R"(
import QtQuick
import Orvel.Design
import Orvel.Chats
SnackHost {
    width: 400
    height: 800
    PageStackView {
        anchors.fill: parent
        initialPage: Component {
            Item {
                BlockedBanner { objectName: "bar"; peerId: "u1"; width: 400; anchors.bottom: parent.bottom }
            }
        }
    }
}
)";

// Runs the scene against the kit's backend with u1 already blocked on the server. A test chooses
// the next answer by setting a route again, and then works the bar through pointer clicks or its
// model.
class BlockedBannerQml : public test::ChatListScene {
protected:
    void SetUp() override {
        kit.backend.http().route("GET", "/msg/v1/blocks", TestResponse::json(200, {{"items", {"u1"}}}));
        kit.backend.http().route("PUT", "/msg/v1/blocks/*", TestResponse::json(200, TestJson::object()));
        // The routes are already in place, because loading may begin as soon as the scene exists.
        // The scope is attached to the root context before create(), so that the QML items can
        // find their providers while they are being built.
        scope = std::make_unique<ProviderScope>(kit.overrides());
        test::signIn(scope->container(), "me");
        scope->attachTo(qml().rootContext());
        ASSERT_TRUE(create(kScene, {}, QUrl(QStringLiteral("qrc:/banner-test.qml"))));
        ASSERT_TRUE(show({400, 800}));
    }
    // Deferred deletions are carried out while the scope is still alive, so QML objects are gone
    // before the container they read from. Resetting the scope first would leave them with
    // dangling providers.
    void TearDown() override {
        close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
    }

    QQuickItem* find(const QString& name, QQuickItem* from = nullptr) { return visible(name, from); }
    // A failed ASSERT leaves only this helper, so the calling test goes on to its next check.
    void tap(const QString& name) {
        QQuickItem* item = find(name);
        ASSERT_TRUE(item) << name.toStdString();
        pointer->click(centre(item));
    }
    bool barBlocked() { return find(QStringLiteral("bar"))->property("blocked").toBool(); }
    // Answers an empty string while no notice is visible, so it can be polled from the start.
    QString snack() {
        QQuickItem* text = find(QStringLiteral("snackText"));
        return text ? text->property("text").toString() : QString();
    }

    test::ChatsBackendKit kit;
    std::unique_ptr<ProviderScope> scope;
};

TEST_F(BlockedBannerQml, UnblockingRemovesTheBarOrKeepsItWithANotice) {
    ASSERT_TRUE(spinUntil([&] { return barBlocked(); })) << "the server's list arrives";
    QQuickItem* bar = find(QStringLiteral("bar"));
    EXPECT_TRUE(find(QStringLiteral("unblock"), bar));

    // The server refuses, so the notice must appear and the bar must stay: a block is lifted only
    // once the server agrees.
    kit.backend.http().route("DELETE", "/msg/v1/blocks/*", TestResponse::json(503, TestJson::object()));
    tap(QStringLiteral("unblock"));
    ASSERT_TRUE(spinUntil([&] { return snack() == QStringLiteral("Не получилось разблокировать — нет связи."); }));
    EXPECT_TRUE(barBlocked());

    // The same tap now succeeds. The refused attempt counts too, which makes two requests for u1.
    kit.backend.http().route("DELETE", "/msg/v1/blocks/*", TestResponse::text(204, ""));
    tap(QStringLiteral("unblock"));
    ASSERT_TRUE(spinUntil([&] { return !barBlocked(); }));
    EXPECT_EQ(kit.backend.http().requestsTo("/msg/v1/blocks/u1").size(), 2);
}

TEST_F(BlockedBannerQml, BlockingAsksFirstAndTheBarFollows) {
    // Changing the route alone would not undo a list that has already been loaded, so the sign-in
    // with another device id follows.
    kit.backend.http().route("GET", "/msg/v1/blocks", TestResponse::json(200, {{"items", TestJson::array()}}));
    test::signIn(scope->container(), "me", "d2");  // reload with the empty list
    ASSERT_TRUE(spinUntil([&] { return !barBlocked(); }));
    auto* model = find(QStringLiteral("bar"))->findChild<BlockedBannerModel*>();
    ASSERT_TRUE(model);

    model->block(find(QStringLiteral("bar")), QStringLiteral("Аня"));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("confirm-block")) != nullptr; }));
    QQuickItem* dialog = find(QStringLiteral("confirm-block-dialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("Заблокировать Аня?"));
    tap(QStringLiteral("cancel-block"));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("confirm-block-dialog")) == nullptr; }));
    // Lets earlier traffic pass first; otherwise the check for no requests could succeed merely
    // because one had not arrived yet.
    test::passBackendBarrier(*scope->container().read(data::messagesApiClientProvider));
    EXPECT_FALSE(barBlocked());
    EXPECT_TRUE(kit.backend.http().requestsTo("/msg/v1/blocks/u1").isEmpty()) << "cancel sends nothing";

    model->block(find(QStringLiteral("bar")), QStringLiteral("Аня"));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("confirm-block")) != nullptr; }));
    tap(QStringLiteral("confirm-block"));
    ASSERT_TRUE(spinUntil([&] { return barBlocked(); }));
    EXPECT_TRUE(spinUntil([&] { return snack() == QStringLiteral("Заблокирован."); }));
    // One request in total: the cancelled round added none, and the confirmed one was sent once.
    EXPECT_EQ(kit.backend.http().requestsTo("/msg/v1/blocks/u1").size(), 1);
}

}  // namespace
}  // namespace orvel::chats
