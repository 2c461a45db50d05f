// The feed list against the TLS test backend: paging, the fences between overlapping loads, likes
// with a reload in between, deletion, follows, comment counts and unreadable replies.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "FeedRig.h"
#include "account/session/ProfileProviders.h"
#include "social/feed/FeedListModel.h"
#include "social/feed/FeedProviders.h"

namespace orvel::social {
namespace {

using orvel::test::awaitTask;
using orvel::test::RecordedRequest;
using orvel::test::TestJson;
using orvel::test::TestResponse;

// Builds a post as the service would send it. The scripted pages set next_before to the created_at
// of their last post, so a page ending with p2 at 2000 hands out the cursor 2000.
TestJson postJson(const QString& id, qint64 at, int likes = 0, bool liked = false) {
    return {{"id", id.toStdString()}, {"author_id", "au-1"}, {"text", "t"},  {"created_at", at},
            {"likes", likes},         {"liked", liked},      {"comments", 2}};
}

class FeedListTest : public ::testing::Test, protected test::FeedRig {
protected:
    // Attaching sends the first request, so posts, page size and routes must be set before this
    // call. Each call builds a new container and a new model, so nothing carries over from an
    // earlier one.
    void start() {
        account::SelfSummary self{QString(), QStringLiteral("me-0001"), QStringLiteral("Я"), QString()};
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            feedApiProvider.overrideWithValue(api), account::selfSummaryProvider.overrideWithValue(self)});
        model = std::make_unique<FeedListModel>();
        model->attach(*container);
        settle();
    }
    // Waits for a first-page load only; a running "more" has its own flag, loadingMore(). Ten
    // seconds is just the upper limit, as the wait ends once the flag drops.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->loading(); }, 10000));
        QCoreApplication::processEvents();
    }
    QStringList ids() const {
        QStringList out;
        for (const FeedPost& p : model->postList()) out << p.id;
        return out;
    }
    // A route that answers the first page and holds any page asked for with a cursor.
    void scriptPages(TestJson first, TestJson older) {
        // The two pages are copied into the handler, but holdOlder, reloaded and reloadBody are
        // read through this on each request. A test can therefore change the replies after
        // start().
        backend.http().route("GET", "/feed/v1/posts", [this, first, older](const RecordedRequest& r) {
            // The cursor must be the first query parameter to be recognised here.
            if (r.query.startsWith("before=")) {
                TestResponse held = TestResponse::json(200, older);
                held.holdHead = holdOlder;
                return held;
            }
            return TestResponse::json(200, reloaded ? reloadBody : first);
        });
    }

    // Declared before the model, so the model is destroyed first and the container it is attached
    // to outlives it.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<FeedListModel> model;
    // Affects only requests with a cursor; a refresh is still answered at once while an older page
    // hangs.
    bool holdOlder = false;
    bool reloaded = false;
    TestJson reloadBody;
};

TEST_F(FeedListTest, PagesAppendUntilTheLastOne) {
    for (int i = 1; i <= 3; ++i) feed.addPost(QStringLiteral("au-1"), QStringLiteral("p%1").arg(i));
    // Three posts at two a page: post-3 and post-2 come first, post-1 is left for the second page.
    feed.setPageSize(2);
    start();
    EXPECT_EQ(ids(), (QStringList{"post-3", "post-2"}));
    EXPECT_TRUE(model->hasMore());
    awaitTask(model->loadFeedPage(true));
    EXPECT_EQ(ids(), (QStringList{"post-3", "post-2", "post-1"}));
    EXPECT_FALSE(model->hasMore());
    awaitTask(model->loadFeedPage(true));  // nothing older to ask for
    // One request from start() and one for the older page. The last call ended without a third.
    EXPECT_EQ(backend.http().requestsTo("/feed/v1/posts").size(), 2);
}

TEST_F(FeedListTest, ALateMoreAfterARefreshIsDropped) {
    scriptPages({{"items", {postJson("p3", 3000), postJson("p2", 2000)}}, {"next_before", 2000}},
                {{"items", {postJson("p1", 1000)}}});
    start();
    holdOlder = true;
    model->loadMore();
    model->loadMore();  // a second "more" while one runs asks nothing
    // The older page must have reached the backend before the refresh starts, or the two loads
    // would not overlap in the intended order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.http().requestsTo("/feed/v1/posts").size() == 2; }, 10000));
    reloaded = true;
    reloadBody = {{"items", {postJson("p4", 4000), postJson("p3", 3000), postJson("p2", 2000)}}, {"next_before", 2000}};
    awaitTask(model->loadFeedPage(false));
    EXPECT_EQ(ids(), (QStringList{"p4", "p3", "p2"}));
    // The refresh is finished, yet the flag still belongs to the held "more": a refresh does not
    // clear it.
    ASSERT_TRUE(model->loadingMore());
    backend.http().releaseHeld();
    // The held page ends now and must not land on the newer list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->loadingMore(); }, 10000));
    EXPECT_EQ(ids(), (QStringList{"p4", "p3", "p2"}));
    // First page, held page, refresh. Had the second loadMore() sent a request, this would be
    // four.
    EXPECT_EQ(backend.http().requestsTo("/feed/v1/posts").size(), 3);
    holdOlder = false;
    awaitTask(model->loadFeedPage(true));  // "more" works again afterwards
    EXPECT_EQ(ids(), (QStringList{"p4", "p3", "p2", "p1"}));
}

TEST_F(FeedListTest, LikeAndUnlikeAreOptimisticAndUndoneOnFailure) {
    const QString id = feed.addPost(QStringLiteral("au-1"), QStringLiteral("p"));
    start();
    model->toggleLike(id);
    // Read straight after the call, with no event loop turn between, so the 1 comes from the model
    // and not from a reply.
    EXPECT_EQ(model->postList()[0].likes, 1);
    // Lets the like arrive before it is taken back, so the service sees the two in order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed.post(id)->likedBy.size() == 1; }, 10000));
    model->toggleLike(id);
    EXPECT_EQ(model->postList()[0].likes, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed.post(id)->likedBy.isEmpty(); }, 10000));

    // From here each like is refused. This error carries a message, and that message is what the
    // notice must show.
    backend.http().route("PUT", "/feed/v1/posts/*",
                         TestResponse::json(503, {{"error", {{"code", "busy"}, {"message", "Занято"}}}}));
    QSignalSpy notices(model.get(), &FeedListModel::notice);
    model->toggleLike(id);
    // The failing like still shows first; only the notice marks the point where it has been
    // undone, back to not liked and 0.
    EXPECT_TRUE(model->postList()[0].liked);
    ASSERT_TRUE(notices.wait(10000));
    EXPECT_EQ(notices[0][0].toString(), QStringLiteral("Занято"));
    EXPECT_FALSE(model->postList()[0].liked);
    EXPECT_EQ(model->postList()[0].likes, 0);
}

TEST_F(FeedListTest, AReloadDuringALikeKeepsTheServiceState) {
    // The first page has no next_before, so the empty object given as the older page is not asked
    // for.
    scriptPages({{"items", {postJson("p1", 1000, 5, false)}}}, TestJson::object());
    start();
    TestResponse failing = TestResponse::json(503, {{"error", "busy"}});
    // Holding the failure leaves room for a whole reload between the optimistic change and its
    // undoing.
    failing.holdHead = true;
    backend.http().route("PUT", "/feed/v1/posts/*", failing);
    QSignalSpy notices(model.get(), &FeedListModel::notice);
    model->toggleLike(QStringLiteral("p1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.http().requestsTo("/feed/v1/posts/p1/like").isEmpty(); }, 10000));
    reloaded = true;
    reloadBody = {{"items", {postJson("p1", 1000, 9, true)}}};
    awaitTask(model->loadFeedPage(false));
    backend.http().releaseHeld();
    ASSERT_TRUE(notices.wait(10000));
    // The list went from 5 to an optimistic 6, then the reload brought 9 and liked. Restoring the
    // state from before the tap would give 5 and not liked, so the late failure must leave the
    // newer values alone.
    EXPECT_TRUE(model->postList()[0].liked);
    EXPECT_EQ(model->postList()[0].likes, 9);
}

TEST_F(FeedListTest, DeleteWaitsForTheService) {
    const QString mine = feed.addPost(QStringLiteral("me-0001"), QStringLiteral("mine"));
    const QString theirs = feed.addPost(QStringLiteral("au-1"), QStringLiteral("theirs"));
    start();
    // The newest post is listed first, so the user's own, added first, is at index 1. It counts as
    // own because its author id equals the one start() puts in the self summary.
    EXPECT_TRUE(model->posts()[1].toMap().value("own").toBool());
    EXPECT_FALSE(model->posts()[0].toMap().value("own").toBool());
    QSignalSpy changes(model.get(), &FeedListModel::changed);
    model->removePost(mine);
    EXPECT_EQ(ids().size(), 2);  // nothing removed before the answer
    ASSERT_TRUE(changes.wait(10000));
    EXPECT_EQ(ids(), QStringList{theirs});
    EXPECT_EQ(feed.post(mine), nullptr);

    QSignalSpy notices(model.get(), &FeedListModel::notice);
    model->removePost(theirs);  // the service refuses someone else's post
    ASSERT_TRUE(notices.wait(10000));
    EXPECT_EQ(ids(), QStringList{theirs});
}

TEST_F(FeedListTest, FailedAndUnreadableLoadsEndTheSpinnerWithTheirText) {
    struct Case {
        const char* name;
        TestResponse reply;
        const char* text;
    };
    // The second case is a 200 whose post has nothing but an id: a reply that arrives well but
    // lacks fields must end as a failure too, with a different text.
    const Case cases[] = {
        {"service failure", TestResponse::json(500, {{"error", "boom"}}),
         "Не удалось загрузить ленту. Потяните вниз, чтобы повторить."},
        {"unreadable page", TestResponse::json(200, {{"items", {{{"id", "p1"}}}}}),
         "Сервер ответил непонятно. Попробуйте позже."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.http().route("GET", "/feed/v1/posts", c.reply);
        start();
        EXPECT_TRUE(model->failed());
        EXPECT_EQ(model->failureText(), QString::fromUtf8(c.text));
    }
    feed.addPost(QStringLiteral("au-1"), QStringLiteral("back"));
    // The scripted bad reply still stands for this path, so a new service is set up on the same
    // backend. The load then finds its single post.
    orvel::test::TestFeedService again(backend.http());
    again.addPost(QStringLiteral("au-1"), QStringLiteral("back"));
    awaitTask(model->loadFeedPage(false));
    EXPECT_FALSE(model->failed());
    EXPECT_EQ(ids().size(), 1);
}

TEST_F(FeedListTest, FollowNamesThePersonAndReloads) {
    start();
    QSignalSpy notices(model.get(), &FeedListModel::notice);
    // With an empty name the notice falls back to a general wording instead of ending after the
    // colon.
    model->follow({{"userId", "au-9"}, {"name", ""}});
    ASSERT_TRUE(notices.wait(10000));
    EXPECT_EQ(notices[0][0].toString(), QStringLiteral("Вы подписались: Человек из Orvel"));
    EXPECT_EQ(feed.follows(), QStringList{"au-9"});
    // The first request came from start(), so the second is the reload that follows the
    // subscription.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.http().requestsTo("/feed/v1/posts").size() == 2; }, 10000));
}

TEST_F(FeedListTest, CommentCountsAreWrittenByPostId) {
    const QString a = feed.addPost(QStringLiteral("au-1"), QStringLiteral("a"));
    const QString b = feed.addPost(QStringLiteral("au-1"), QStringLiteral("b"));
    start();
    model->setCommentCount(a, 4);
    // Post a is older than b and so sits at index 1. Writing by position instead of by id would
    // show up as a 4 on b.
    EXPECT_EQ(model->postList()[1].comments, 4);
    EXPECT_EQ(model->postList()[0].comments, 0);
    model->setCommentCount(QStringLiteral("gone"), 7);  // a post no longer listed: nothing changes
    EXPECT_EQ(model->postList()[0].id, b);
}

}  // namespace
}  // namespace orvel::social
