// The feed tab in a real window: without a feed service it shows the stories row and the sample
// posts, whose like control counts and whose segments switch the body; with the test backend it
// shows the posts from the service, likes them and deletes the user's own post.

#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

#include "FeedRig.h"
#include "account/session/ProfileProviders.h"
#include "core/providers/ProviderScope.h"
#include "design/DesignQmlTypes.h"
#include "social/feed/FeedProviders.h"
#include "support/QmlHarness.h"
#include "support/SettingsKit.h"

void qml_register_types_Orvel_Social();
void qml_register_types_Orvel_Account();
void qml_register_types_Orvel_Core();

namespace orvel::social {
namespace {

class FeedTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        [[maybe_unused]] volatile auto social = &qml_register_types_Orvel_Social;
        [[maybe_unused]] volatile auto account = &qml_register_types_Orvel_Account;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
    }
    void TearDown() override {
        qml.close();
        scope.reset();
    }
    void show(std::shared_ptr<FeedApi> api) {
        account::SelfSummary self{QString(), QStringLiteral("me-0001"), QStringLiteral("Я"), QString()};
        scope = std::make_unique<ProviderScope>(
            std::vector<ProviderOverride>{settings.override(), feedApiProvider.overrideWithValue(std::move(api)),
                                          account::selfSummaryProvider.overrideWithValue(self)});
        scope->attachTo(qml.qml().rootContext());
        root = qml.create("import QtQuick\nimport Orvel.Social\nFeedTab {}\n");
        ASSERT_TRUE(root);
        ASSERT_TRUE(qml.show(QSize(420, 2000)));
    }
    void settle() { qml.settle(); }
    static QQuickItem* find(QQuickItem* under, const QString& name) {
        return orvel::test::QmlHarness::findIn(under, name, true);
    }
    QQuickItem* item(const QString& name) { return find(root, name); }
    QString textOf(QQuickItem* parent, const QString& name) {
        QQuickItem* label = find(parent, name);
        return label ? label->property("text").toString() : QStringLiteral("<none>");
    }
    void tap(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_TRUE(target) << name.toStdString();
        qml.click(target);
    }

    orvel::test::SettingsKit settings;
    std::unique_ptr<ProviderScope> scope;
    orvel::test::QmlHarness qml;
    QQuickItem* root = nullptr;
};

TEST_F(FeedTabTest, WithoutAServiceTheSampleFaceShowsStoriesAndPosts) {
    show(nullptr);
    ASSERT_TRUE(item(QStringLiteral("feedSample")));
    EXPECT_FALSE(item(QStringLiteral("feedList")));
    EXPECT_TRUE(item(QStringLiteral("story-own")));
    EXPECT_TRUE(item(QStringLiteral("story-fasol")));
    ASSERT_TRUE(item(QStringLiteral("sample-post-0")));
    ASSERT_TRUE(item(QStringLiteral("sample-post-1")));
    QQuickItem* second = item(QStringLiteral("sample-post-1"));
    EXPECT_EQ(textOf(second, QStringLiteral("sample-like-count")), QStringLiteral("9"));
    QQuickItem* like = find(second, QStringLiteral("sample-like"));
    ASSERT_TRUE(like);
    qml.click(like);
    second = item(QStringLiteral("sample-post-1"));
    EXPECT_EQ(textOf(second, QStringLiteral("sample-like-count")), QStringLiteral("10"));

    tap(QStringLiteral("tab-Рекомендации"));
    EXPECT_FALSE(item(QStringLiteral("sample-post-0")));
    EXPECT_FALSE(item(QStringLiteral("feed-caught-up")));
    ASSERT_TRUE(item(QStringLiteral("feed-segment-note")));
    QQuickItem* note = item(QStringLiteral("feed-segment-note"));
    bool recommendations = false;
    for (QQuickItem* child : note->childItems())
        recommendations |= child->property("text").toString() ==
                           QStringLiteral("Рекомендации появятся, когда подпишетесь на пару бизнесов.");
    EXPECT_TRUE(recommendations);
    tap(QStringLiteral("tab-Подписки"));
    EXPECT_TRUE(item(QStringLiteral("sample-post-0")));
}

class FeedTabLiveTest : public FeedTabTest, protected test::FeedRig {};

TEST_F(FeedTabLiveTest, PostsFromTheServiceAreLikedAndTheOwnOneDeleted) {
    feed.setName(QStringLiteral("au-1"), QStringLiteral("Аня"));
    const QString theirs = feed.addPost(QStringLiteral("au-1"), QStringLiteral("<b>не жирный</b>"));
    const QString mine = feed.addPost(QStringLiteral("me-0001"), QStringLiteral("мой"));
    show(api);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("post-") + theirs) != nullptr; }, 10000));
    QQuickItem* card = item(QStringLiteral("post-") + theirs);
    EXPECT_EQ(textOf(card, QStringLiteral("post-author")), QStringLiteral("Аня"));
    QQuickItem* text = find(card, QStringLiteral("post-text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_FALSE(find(card, QStringLiteral("delete-") + theirs));
    EXPECT_TRUE(item(QStringLiteral("delete-") + mine));
    EXPECT_TRUE(item(QStringLiteral("feed-caught-up")));

    tap(QStringLiteral("like-") + theirs);
    EXPECT_EQ(textOf(item(QStringLiteral("post-") + theirs), QStringLiteral("like-count")), QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed.post(theirs)->likedBy.size() == 1; }, 10000));

    tap(QStringLiteral("delete-") + mine);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("post-") + mine) == nullptr; }, 10000));
    EXPECT_EQ(feed.post(mine), nullptr);
    EXPECT_TRUE(item(QStringLiteral("post-") + theirs));
}

}  // namespace
}  // namespace orvel::social
