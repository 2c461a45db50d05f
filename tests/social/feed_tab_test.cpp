// The feed tab in a real window: without a feed service it shows the stories row and the sample
// posts, whose like control counts and whose segments switch the body; with the test backend it
// shows the posts from the service with their photos, likes them, deletes the user's own post
// through its menu, opens the comments sheet and publishes from the composer.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

#include "FeedRig.h"
#include "account/session/ProfileProviders.h"
#include "chats/conversation/AttachmentSource.h"
#include "core/providers/ProviderScope.h"
#include "design/DesignQmlTypes.h"
#include "media/cache/MediaBytesCache.h"
#include "social/feed/FeedProviders.h"
#include "support/AnimationTime.h"
#include "support/QmlHarness.h"
#include "support/SettingsKit.h"

// Declared by hand at global scope, because SetUp() needs their addresses and they live outside
// the orvel namespaces.
void qml_register_types_Orvel_Social();
void qml_register_types_Orvel_Account();
void qml_register_types_Orvel_Core();

namespace orvel::social {
namespace {

class FeedTabTest : public ::testing::Test {
protected:
    // Storing each address in a volatile variable keeps the reference from being optimised away.
    // The linker then keeps the module's registration code, and the imports in show() can find
    // their types.
    void SetUp() override {
        [[maybe_unused]] volatile auto social = &qml_register_types_Orvel_Social;
        [[maybe_unused]] volatile auto account = &qml_register_types_Orvel_Account;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
    }
    // The window goes first: its items use the scope through the root context, so the scope must
    // outlive them.
    void TearDown() override {
        qml.close();
        scope.reset();
    }
    // Passing a null api gives the sample face, any other the live list. The tall default size
    // leaves room for several cards at once, so tests can look them up without scrolling; anything
    // put on the service beforehand is there for the first load.
    void show(std::shared_ptr<FeedApi> api, QSize size = QSize(420, 2000), std::vector<ProviderOverride> more = {}) {
        account::SelfSummary self{QString(), QStringLiteral("me-0001"), QStringLiteral("Я"), QString()};
        std::vector<ProviderOverride> overrides{settings.override(), feedApiProvider.overrideWithValue(std::move(api)),
                                                account::selfSummaryProvider.overrideWithValue(self),
                                                media::mediaBytesCacheProvider.overrideWithValue(cache)};
        for (ProviderOverride& o : more) overrides.push_back(std::move(o));
        scope = std::make_unique<ProviderScope>(std::move(overrides));
        // Must come before the QML is created, since the tab reaches its providers through this
        // context.
        scope->attachTo(qml.qml().rootContext());
        // Sheets and menus open on the navigator around the tab, as in the program.
        root = qml.create(
            "import QtQuick\nimport Orvel.Design\nimport Orvel.Social\n"
            "SnackHost { PageStackView { anchors.fill: parent; initialPage: Component { FeedTab {} } } }\n");
        ASSERT_TRUE(root);
        ASSERT_TRUE(qml.show(size));
    }
    // Anywhere in the window: sheets and menus live above the tab.
    QQuickItem* anywhere(const QString& name) { return find(qml.window->contentItem(), name); }
    // Returns false on a timeout instead of failing by itself, so callers wrap it in an ASSERT or
    // EXPECT.
    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }
    // Lets pagers turn, on the test's animation clock.
    void animate() {
        // Paging moves on the test's clock, not on real time, so without this step a pager would
        // stay where it was.
        animations.run(800);
        settle();
    }
    // Waits until the route showing `item` (a sheet) has come in and takes input.
    bool routeIn(const QString& name) {
        // The item is looked up again on each poll, because the sheet may not exist yet at the
        // first one. From there the walk goes up the parents to the nearest one that carries a
        // route.
        return waitFor([&] {
            for (QQuickItem* at = anywhere(name); at; at = at->parentItem()) {
                // An item without this property gives a null pointer here, and the walk goes on to
                // its parent.
                auto* route = at->property("pageRoute").value<QObject*>();
                if (route)
                    return route->property("interactive").toBool() && route->property("incomingOffset").toDouble() == 0;
            }
            return false;
        });
    }
    // Key presses carrying each character, into the focused field.
    void typeText(const QString& text) {
        // The text travels in the event itself, so Cyrillic needs no matching key code or keyboard
        // layout. The events go to the window, which means a field must already have focus.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, qml.window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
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
    // Looks the control up at the moment of the tap, so a card rebuilt since the last step is no
    // problem. The name is printed when nothing is found.
    void tap(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_TRUE(target) << name.toStdString();
        qml.click(target);
    }

    orvel::test::SettingsKit settings;
    orvel::test::AnimationTime animations;
    // Shared with the tab through an override, so a test can fill it beforehand and see afterwards
    // what the tab stored.
    std::shared_ptr<media::MediaBytesCache> cache = std::make_shared<media::MediaBytesCache>();
    std::unique_ptr<ProviderScope> scope;
    orvel::test::QmlHarness qml;
    // Set by show() and not owned here; item() and tap() work only after it.
    QQuickItem* root = nullptr;
};

TEST_F(FeedTabTest, WithoutAServiceTheSampleFaceShowsStoriesAndPosts) {
    show(nullptr);
    ASSERT_TRUE(item(QStringLiteral("feedSample")));
    // The two faces exclude each other: without an api the live list must not be created at all.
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
    // Looked up again after the click, so the check does not depend on the old item surviving the
    // change.
    second = item(QStringLiteral("sample-post-1"));
    EXPECT_EQ(textOf(second, QStringLiteral("sample-like-count")), QStringLiteral("10"));

    tap(QStringLiteral("tab-Рекомендации"));
    EXPECT_FALSE(item(QStringLiteral("sample-post-0")));
    EXPECT_FALSE(item(QStringLiteral("feed-caught-up")));
    ASSERT_TRUE(item(QStringLiteral("feed-segment-note")));
    QQuickItem* note = item(QStringLiteral("feed-segment-note"));
    bool recommendations = false;
    // The label is searched for by its text among the direct children of the note. A child without
    // a text property yields an empty string and does not match.
    for (QQuickItem* child : note->childItems())
        recommendations |= child->property("text").toString() ==
                           QStringLiteral("Рекомендации появятся, когда подпишетесь на пару бизнесов.");
    EXPECT_TRUE(recommendations);
    // Returning to the first segment must bring the posts back, so the switch works both ways.
    tap(QStringLiteral("tab-Подписки"));
    EXPECT_TRUE(item(QStringLiteral("sample-post-0")));
}

// Bases are destroyed in reverse order, so the rig goes before FeedTabTest. By then TearDown() has
// already closed the window and dropped the scope that holds the api.
class FeedTabLiveTest : public FeedTabTest, protected test::FeedRig {};

TEST_F(FeedTabLiveTest, PostsFromTheServiceAreLikedAndTheOwnOneDeleted) {
    feed.setName(QStringLiteral("au-1"), QStringLiteral("Аня"));
    // The tags are part of what the person wrote. The PlainText check below makes sure they are
    // shown as typed and not turned into bold text.
    const QString theirs = feed.addPost(QStringLiteral("au-1"), QStringLiteral("<b>не жирный</b>"));
    const QString mine = feed.addPost(QStringLiteral("me-0001"), QStringLiteral("мой"));
    show(api);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("post-") + theirs) != nullptr; }, 10000));
    QQuickItem* card = item(QStringLiteral("post-") + theirs);
    EXPECT_EQ(textOf(card, QStringLiteral("post-author")), QStringLiteral("Аня"));
    QQuickItem* text = find(card, QStringLiteral("post-text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText));
    // The menu belongs to the user's own posts only: this card has none, while the one by me-0001
    // does.
    EXPECT_FALSE(find(card, QStringLiteral("post-menu-") + theirs));
    EXPECT_TRUE(item(QStringLiteral("post-menu-") + mine));
    EXPECT_TRUE(item(QStringLiteral("feed-caught-up")));

    tap(QStringLiteral("like-") + theirs);
    // Read right after the tap, before waiting for the service, so the count has to be the
    // optimistic one.
    EXPECT_EQ(textOf(item(QStringLiteral("post-") + theirs), QStringLiteral("like-count")), QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed.post(theirs)->likedBy.size() == 1; }, 10000));

    tap(QStringLiteral("post-menu-") + mine);
    // The menu opens on the navigator around the tab, so it is searched for in the whole window.
    QQuickItem* entry = anywhere(QStringLiteral("menu-delete"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(anywhere(QStringLiteral("pointerMenu"))->property("entries").toList().size(), 1);
    qml.click(entry);
    // The card leaves some time after the click, so its absence is waited for. The next check
    // shows the service has dropped the post as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("post-") + mine) == nullptr; }, 10000));
    EXPECT_EQ(feed.post(mine), nullptr);
    EXPECT_TRUE(item(QStringLiteral("post-") + theirs));
}

// A PNG of the given size, as a photo the service would hold.
QByteArray pngBytes(int width, int height) {
    // A real encoded picture is needed, because the tests wait for an image item that appears only
    // once the photo is there.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(FeedTabLiveTest, PhotosPageThroughThePostAndComeFromTheCacheOrTheService) {
    media.addFile(QStringLiteral("f-1"), pngBytes(40, 30));
    cache->store(QStringLiteral("f-2"), pngBytes(30, 40));  // shown without a request
    // Three sources in one post: f-1 must be downloaded, f-2 is already cached, and f-3 exists
    // nowhere yet and so fails at first.
    const QString post = feed.addPost(QStringLiteral("au-1"), QString(),
                                      {QStringLiteral("f-1"), QStringLiteral("f-2"), QStringLiteral("f-3")});
    show(api);
    ASSERT_TRUE(waitFor([&] { return item(QStringLiteral("post-") + post) != nullptr; }));
    QQuickItem* card = item(QStringLiteral("post-") + post);
    EXPECT_FALSE(find(card, QStringLiteral("post-text")));  // no text, no text line
    QQuickItem* pager = find(card, QStringLiteral("post-photos"));
    ASSERT_TRUE(pager);
    // The pager is 280 high although the photos are only 30 and 40 high, so small pictures do not
    // shrink the card.
    EXPECT_EQ(pager->height(), 280);
    QQuickItem* first = find(card, QStringLiteral("post-photo-0"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitFor([&] { return find(first, QStringLiteral("feed-photo-image")) != nullptr; }));
    EXPECT_TRUE(cache->lookup(QStringLiteral("f-1")).has_value());  // stored for the next card

    // The second photo is a swipe away, and was in the cache.
    const auto turn = [&](int index) {
        // Moves one page on from the current one; index only says where that should end. The calls
        // must therefore come in order, 1 and then 2, with contentX at one and then two pager
        // widths.
        QMetaObject::invokeMethod(pager, "incrementCurrentIndex");
        animate();
        return pager->property("contentX").toDouble() == index * pager->width();
    };
    ASSERT_TRUE(turn(1));
    QQuickItem* second = find(card, QStringLiteral("post-photo-1"));
    ASSERT_TRUE(second);
    EXPECT_TRUE(find(second, QStringLiteral("feed-photo-image")));
    // The picture is on screen with no download counted, so it can only have come from the cache.
    EXPECT_EQ(media.downloads(QStringLiteral("f-2")), 0);

    // The third is missing at first: the retry button, then the spinner again.
    ASSERT_TRUE(turn(2));
    QQuickItem* third = item(QStringLiteral("post-photo-2"));
    ASSERT_TRUE(third);
    ASSERT_TRUE(waitFor([&] { return find(third, QStringLiteral("feed-photo-retry")) != nullptr; }));
    media.addFile(QStringLiteral("f-3"), pngBytes(10, 10));
    // This route answers in place of the file just added. Its held reply keeps the retry under
    // way, so the spinner can be checked without racing a quick answer.
    backend.http().route("GET", "/media/v1/files/f-3", [&](const orvel::test::RecordedRequest&) {
        orvel::test::TestResponse held = orvel::test::TestResponse::json(404, {{"error", "not_found"}});
        held.holdHead = true;
        return held;
    });
    qml.click(find(third, QStringLiteral("feed-photo-retry")));
    EXPECT_TRUE(find(third, QStringLiteral("feed-photo-loading")));
    EXPECT_FALSE(find(third, QStringLiteral("feed-photo-retry")));
    // Nothing stays on its way past the test.
    ASSERT_TRUE(waitFor([&] { return backend.http().requestsTo("/media/v1/files/f-3").size() == 2; }));
    backend.http().releaseHeld();
    // The released reply is again a 404, so the button has to come back and a further try stays
    // possible.
    EXPECT_TRUE(waitFor([&] { return find(third, QStringLiteral("feed-photo-retry")) != nullptr; }));
}

TEST_F(FeedTabLiveTest, ALikeKeepsTheListWhereTheUserScrolledTo) {
    for (int i = 0; i < 12; ++i) feed.addPost(QStringLiteral("au-1"), QStringLiteral("пост %1").arg(i));
    // At this height twelve posts do not fit, so the list can really scroll.
    show(api, QSize(420, 700));
    // Item names are "post-" plus the id, and ids are themselves of the form post-12, hence the
    // doubled word. The twelfth post is the newest and stands at the top.
    ASSERT_TRUE(waitFor([&] { return item(QStringLiteral("post-post-12")) != nullptr; }));
    QQuickItem* list = item(QStringLiteral("feed-posts"));
    ASSERT_TRUE(list);
    // Set directly instead of by a swipe, so the exact position to compare with is known.
    list->setProperty("contentY", 900);
    settle();
    QQuickItem* shown = nullptr;
    // Goes from the newest card downwards and takes the first that starts more than 60 below the
    // top of the window. Cards scrolled far away may not exist as items, so a null is skipped.
    for (int i = 12; i >= 1 && !shown; --i) {
        QQuickItem* card = item(QStringLiteral("post-post-%1").arg(i));
        if (card && orvel::test::QmlHarness::sceneRect(card).top() > 60) shown = card;
    }
    ASSERT_TRUE(shown);
    // Drops the five characters of the "post-" prefix: post-post-9 becomes the id post-9.
    const QString id = shown->objectName().mid(5);
    tap(QStringLiteral("like-") + id);
    // The position must be exactly the same after the like; a list built anew would start from the
    // top.
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), 900);
    EXPECT_EQ(textOf(item(QStringLiteral("post-") + id), QStringLiteral("like-count")), QStringLiteral("1"));
}

class FeedCommentsTest : public FeedTabLiveTest {
protected:
    // Leaves the sheet fully in and taking input, so tests can type and click right after it.
    // Comments and scripted routes must be set before the call.
    void openOn(const QString& post) {
        show(api, QSize(420, 900));
        ASSERT_TRUE(waitFor([&] { return item(QStringLiteral("comments-") + post) != nullptr; }));
        tap(QStringLiteral("comments-") + post);
        ASSERT_TRUE(routeIn(QStringLiteral("commentsSheet")));
    }
    QQuickItem* sheet() { return anywhere(QStringLiteral("commentsSheet")); }
    // No field is clicked first: the sheet itself must have put the focus into its input.
    void type(const QString& text) {
        typeText(text);
        settle();
    }
    // A tap above the sheet closes it, as a user would.
    void closeSheet() {
        // Half of the 420 wide window and close to its top edge, which the sheet does not cover.
        qml.pointer->click(QPointF(210, 10));
        ASSERT_TRUE(waitFor([&] { return sheet() == nullptr; }));
        settle();
    }
    // Reads the count on the card in the feed, not in the sheet, so it shows what the sheet
    // reported back.
    QString countOn(const QString& post) {
        return textOf(item(QStringLiteral("post-") + post), QStringLiteral("comment-count"));
    }
};

TEST_F(FeedCommentsTest, AddingOneToThreeReportsFourAndSpacesAreNotSent) {
    feed.setName(QStringLiteral("au-2"), QStringLiteral("Оля"));
    const QString post = feed.addPost(QStringLiteral("au-1"), QStringLiteral("текст"));
    for (int i = 0; i < 3; ++i) feed.addComment(post, QStringLiteral("au-2"), QStringLiteral("коммент %1").arg(i));
    openOn(post);
    ASSERT_TRUE(waitFor([&] { return orvel::test::QmlHarness::allVisible(sheet(), "comment-author").size() == 3; }));
    EXPECT_EQ(textOf(sheet(), QStringLiteral("comment-author")), QStringLiteral("Оля"));

    type(QStringLiteral("   "));
    // Sending by the Return key is tried with three spaces. The service must still hold three
    // comments afterwards.
    QTest::keyClick(qml.window.get(), Qt::Key_Return);
    settle();
    EXPECT_EQ(feed.post(post)->comments.size(), 3);

    type(QStringLiteral("Привет"));
    qml.click(anywhere(QStringLiteral("comment-send")));
    ASSERT_TRUE(waitFor([&] { return feed.post(post)->comments.size() == 4; }));
    const auto shownBodies = [&] {
        // Collected anew on each poll, because the new comment joins the list only some time after
        // the click.
        QStringList texts;
        for (QQuickItem* body : orvel::test::QmlHarness::allVisible(sheet(), "comment-body"))
            texts << body->property("text").toString();
        return texts;
    };
    ASSERT_TRUE(waitFor([&] { return shownBodies().contains(QStringLiteral("Привет")); }));
    EXPECT_EQ(feed.post(post)->comments.last().value("text", ""), "Привет");
    // The input is emptied after a successful send; after a failed one the text stays.
    EXPECT_EQ(anywhere(QStringLiteral("comment-text"))->property("text").toString(), QString());
    closeSheet();
    // The card was loaded with 3, so the 4 must have come from the sheet without loading the feed
    // again.
    EXPECT_EQ(countOn(post), QStringLiteral("4"));
}

TEST_F(FeedCommentsTest, ClosedBeforeTheyArriveOrAfterAFailedLoadThePostKeepsItsCount) {
    const QString post = feed.addPost(QStringLiteral("au-1"), QStringLiteral("текст"));
    for (int i = 0; i < 3; ++i) feed.addComment(post, QStringLiteral("au-2"), QStringLiteral("к"));
    const QByteArray path = "/feed/v1/posts/" + post.toUtf8() + "/comments";
    // The held reply is an empty list. If it or its absence were taken as the count, the card
    // would drop from 3 to 0.
    orvel::test::TestResponse held = orvel::test::TestResponse::json(200, {{"items", orvel::test::TestJson::array()}});
    held.holdHead = true;
    backend.http().route("GET", path, held);
    openOn(post);
    EXPECT_TRUE(find(sheet(), QStringLiteral("comments-loading")));
    closeSheet();
    EXPECT_EQ(countOn(post), QStringLiteral("3"));
    // The request must have arrived before the release, or there would be no held reply to let go.
    ASSERT_TRUE(waitFor([&] { return backend.http().requestsTo(path).size() == 1; }));
    backend.http().releaseHeld();

    backend.http().route("GET", path, orvel::test::TestResponse::json(500, {{"error", "internal"}}));
    tap(QStringLiteral("comments-") + post);
    ASSERT_TRUE(routeIn(QStringLiteral("commentsSheet")));
    // After a failed load the sheet shows the same line as for a post without comments. That makes
    // it important that the card does not take over a zero from it.
    ASSERT_TRUE(waitFor([&] { return sheet() && find(sheet(), QStringLiteral("comments-empty")); }));
    EXPECT_EQ(textOf(sheet(), QStringLiteral("comments-empty")), QStringLiteral("Комментариев пока нет"));
    closeSheet();
    EXPECT_EQ(countOn(post), QStringLiteral("3"));
}

TEST_F(FeedCommentsTest, WhileSendingTheButtonIsOffAndAFailureKeepsTheText) {
    const QString post = feed.addPost(QStringLiteral("au-1"), QStringLiteral("текст"));
    const QByteArray path = "/feed/v1/posts/" + post.toUtf8() + "/comments";
    orvel::test::TestResponse held = orvel::test::TestResponse::json(503, {{"error", "unavailable"}});
    held.holdHead = true;
    // Only POST is scripted. The GET on the same path still goes to the feed service, so the sheet
    // loads normally and is empty.
    backend.http().route("POST", path, held);
    openOn(post);
    ASSERT_TRUE(waitFor([&] { return find(sheet(), QStringLiteral("comments-empty")) != nullptr; }));
    type(QStringLiteral("первый"));
    QQuickItem* send = anywhere(QStringLiteral("comment-send"));
    qml.click(send);
    // Checked right after the click, while the reply is held: the button must go off at once, so
    // that the second click sends nothing.
    EXPECT_FALSE(send->isEnabled());
    qml.click(send);
    ASSERT_TRUE(waitFor([&] { return backend.http().requestsTo(path).size() >= 2; }));  // the load and one send
    backend.http().releaseHeld();
    ASSERT_TRUE(waitFor([&] { return send->isEnabled(); }));
    // Loading and sending share one path, so the requests are told apart by method. One POST after
    // two clicks is the result wanted.
    int sends = 0;
    for (const auto& r : backend.http().requestsTo(path)) sends += r.method == "POST";
    EXPECT_EQ(sends, 1);
    // The person can try again without typing the comment a second time.
    EXPECT_EQ(anywhere(QStringLiteral("comment-text"))->property("text").toString(), QStringLiteral("первый"));
}

TEST_F(FeedCommentsTest, TheThousandAndFirstCharacterCannotBeTyped) {
    const QString post = feed.addPost(QStringLiteral("au-1"), QStringLiteral("текст"));
    openOn(post);
    // Types 1001 characters one by one; the last is refused and 1000 remain, so the limit works
    // while typing and not only on sending.
    type(QString(1001, QLatin1Char('a')));
    EXPECT_EQ(anywhere(QStringLiteral("comment-text"))->property("text").toString().size(), 1000);
}

// Hands out the photos a test chose, as the platform's picker would.
class OnePhotoSource : public chats::AttachmentSource {
public:
    OnePhotoSource() : chats::AttachmentSource(nullptr) {}
    // Finishes without opening a dialog or waiting. The bytes are a real PNG, since the photo is
    // later shown in the new card.
    QCoro::Task<std::vector<chats::PickedFile>> pickFiles() override {
        co_return std::vector<chats::PickedFile>{{QStringLiteral("снег.png"), pngBytes(8, 8)}};
    }
};

TEST_F(FeedTabLiveTest, TheComposerPublishesWhatWasTypedWithAPhoto) {
    // The picker is replaced through the extra overrides, so adding a photo needs no system
    // dialog.
    show(api, QSize(420, 900), {chats::attachmentSourceProvider.overrideWithValue(std::make_shared<OnePhotoSource>())});
    ASSERT_TRUE(waitFor([&] { return item(QStringLiteral("feed-empty")) != nullptr; }));
    tap(QStringLiteral("feed-compose"));
    ASSERT_TRUE(anywhere(QStringLiteral("postComposer")));
    // Typed before the route has fully come in: the composer's field must have focus from the
    // start. Clicks are different, so the test waits for routeIn() before the first one.
    typeText(QStringLiteral("Первый снег"));
    settle();
    ASSERT_TRUE(routeIn(QStringLiteral("postComposer")));
    qml.click(anywhere(QStringLiteral("feed-add-photo")));
    // Publishing waits until the chosen photo is listed, otherwise the post could go out without
    // it.
    ASSERT_TRUE(waitFor([&] { return anywhere(QStringLiteral("feed-photo-0")) != nullptr; }));
    qml.click(anywhere(QStringLiteral("feed-publish")));
    // The composer closes by itself after publishing, and by then the service must already hold
    // the post with its photo.
    ASSERT_TRUE(waitFor([&] { return anywhere(QStringLiteral("postComposer")) == nullptr; }));
    ASSERT_EQ(feed.posts().size(), 1);
    EXPECT_EQ(feed.posts()[0].text, QStringLiteral("Первый снег"));
    ASSERT_EQ(feed.posts()[0].media.size(), 1);
    // The id is given by the service, so the card can be looked up only after reading it from
    // there.
    const QString id = feed.posts()[0].id;
    ASSERT_TRUE(waitFor([&] { return item(QStringLiteral("post-") + id) != nullptr; }));
    EXPECT_EQ(textOf(item(QStringLiteral("post-") + id), QStringLiteral("post-text")), QStringLiteral("Первый снег"));
    // The uploaded photo comes back from the service into the new card.
    EXPECT_TRUE(waitFor([&] { return find(item(QStringLiteral("post-") + id), QStringLiteral("feed-photo-image")); }));
}

}  // namespace
}  // namespace orvel::social
