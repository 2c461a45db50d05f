// The feed client against the TLS test backend: pages with a cursor, the reading rules of posts,
// likes, publishing with photos, comments, deletion, ids in paths and the profile names.

#include <gtest/gtest.h>

#include "FeedRig.h"
#include "data/net/ApiException.h"
#include "social/feed/FeedNames.h"

namespace orvel::social {
namespace {

using orvel::test::apiFailureOf;
using orvel::test::awaitTask;
using orvel::test::TestJson;
using orvel::test::TestResponse;

// TEST_F bodies are classes derived from this one, so they reach the rig's members despite the
// protected base. The rig's services answer by default; a test that calls route replaces the
// answer for that path only, and the other paths keep working.
class FeedApiTest : public ::testing::Test, protected test::FeedRig {};

TEST_F(FeedApiTest, PagesFollowTheCursorToTheLastPage) {
    for (int i = 1; i <= 5; ++i) feed.addPost(QStringLiteral("au-1"), QStringLiteral("post %1").arg(i));
    // Five posts at two a page give pages of 2, 2 and 1, hence three requests.
    feed.setPageSize(2);
    QStringList texts;
    std::optional<qint64> cursor;
    int pages = 0;
    // The first request goes out without a cursor, so the body runs before the condition is
    // tested. The limit of ten keeps a cursor that never ends from hanging the test.
    do {
        const FeedPage page = awaitTask(api->fetchFeedPosts(cursor));
        for (const FeedPost& p : page.posts) texts << p.text;
        cursor = page.nextBefore;
        ++pages;
    } while (cursor && pages < 10);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(texts, (QStringList{"post 5", "post 4", "post 3", "post 2", "post 1"}));
    const auto requests = backend.http().requestsTo("/feed/v1/posts");
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].query, "");
    // posts() is in order of adding, so index 3 is "post 4", the last post of the first page. The
    // bound is exclusive: the second page starts with "post 3".
    EXPECT_EQ(requests[1].query, "before=" + QByteArray::number(feed.posts()[3].createdAt));
}

TEST_F(FeedApiTest, ReadingRulesOfAPage) {
    // One post carries the lenient cases: null text, a fractional count, a boolean written as
    // text, and no comments or media keys at all.
    backend.http().route("GET", "/feed/v1/posts",
                         TestResponse::json(200, {{"items",
                                                   {{{"id", "p1"},
                                                     {"author_id", "a1"},
                                                     {"text", nullptr},
                                                     {"created_at", 1700000000},
                                                     {"likes", 3.9},
                                                     {"liked", "true"}}}},
                                                  {"next_before", 12.9}}));
    const FeedPage page = awaitTask(api->fetchFeedPosts(std::nullopt));
    ASSERT_EQ(page.posts.size(), 1u);
    const FeedPost& p = page.posts[0];
    EXPECT_EQ(p.text, QString());
    // 3.9 is cut to 3, as the cursor 12.9 is cut to 12 below. The text "true" does not count as
    // true.
    EXPECT_EQ(p.likes, 3);
    EXPECT_FALSE(p.liked);
    EXPECT_EQ(p.comments, 0);
    EXPECT_TRUE(p.media.isEmpty());
    // 1700000000 milliseconds are about 19.7 days, which lands on 20 January 1970. The reader does
    // not guess the unit from the size of the number.
    EXPECT_EQ(p.createdAt.toUTC().date(), QDate(1970, 1, 20));  // seconds read as milliseconds
    EXPECT_EQ(page.nextBefore, 12);
    awaitTask(api->fetchFeedPosts(12));
    EXPECT_EQ(backend.http().requests().last().query, "before=12");

    // A reply with neither key is a valid last page: no posts and no cursor.
    backend.http().route("GET", "/feed/v1/posts", TestResponse::json(200, TestJson::object()));
    const FeedPage empty = awaitTask(api->fetchFeedPosts(std::nullopt));
    EXPECT_TRUE(empty.posts.empty());
    EXPECT_FALSE(empty.nextBefore);
}

TEST_F(FeedApiTest, MalformedPagesFailAsAWhole) {
    // The smallest post used here as valid. Each case below departs from it in one respect, so a
    // failure can be put down to that one change.
    const TestJson good{{"id", "p1"}, {"author_id", "a1"}, {"created_at", 1}};
    // Works on a copy, so no case alters the post the next one starts from.
    auto with = [&](const char* key, TestJson value) {
        TestJson post = good;
        post[key] = std::move(value);
        return post;
    };
    TestJson noTime = good;
    noTime.erase("created_at");
    // Feed pages are stricter than catalog replies: a 7 beside a good post fails the page instead
    // of being skipped. Ids shaped like paths are refused on reading because ids later become part
    // of request paths.
    const std::pair<const char*, TestJson> cases[] = {
        {"null media element", {{"items", {with("media", {"m1", nullptr})}}}},
        {"missing created_at", {{"items", {noTime}}}},
        {"created_at out of range", {{"items", {with("created_at", 9.0e15)}}}},
        {"likes as text", {{"items", {with("likes", "3")}}}},
        {"items not a list", {{"items", "nope"}}},
        {"item not an object", {{"items", {good, 7}}}},
        {"id that is a path", {{"items", {with("id", "../../x")}}}},
        {"media id that is a path", {{"items", {with("media", {"a/b"})}}}},
        {"cursor as text", {{"items", {good}}, {"next_before", "5"}}},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        backend.http().route("GET", "/feed/v1/posts", TestResponse::json(200, body));
        EXPECT_THROW(awaitTask(api->fetchFeedPosts(std::nullopt)), FeedFormatError);
    }
}

TEST_F(FeedApiTest, LikeAndUnlike) {
    const QString id = feed.addPost(QStringLiteral("au-1"), QStringLiteral("hi"));
    awaitTask(api->setPostLike(id, true));
    // "me-0001" is the signed-in user in this rig. The like is checked in the service's own state
    // first, then as the client reads it back.
    EXPECT_EQ(feed.post(id)->likedBy, QStringList{"me-0001"});
    EXPECT_TRUE(awaitTask(api->fetchFeedPosts(std::nullopt)).posts[0].liked);
    awaitTask(api->setPostLike(id, false));
    EXPECT_TRUE(feed.post(id)->likedBy.isEmpty());
    // Liking and unliking use the same path and differ only in method, one request each.
    EXPECT_EQ(count("PUT", "/feed/v1/posts/" + id.toLatin1() + "/like"), 1);
    EXPECT_EQ(count("DELETE", "/feed/v1/posts/" + id.toLatin1() + "/like"), 1);
}

TEST_F(FeedApiTest, PublishUploadsThePhotosFirstInOrder) {
    // The two photos have different contents and lengths, so swapped uploads would show in the
    // media checks below.
    const std::optional<FeedPost> post =
        awaitTask(api->publishPost(QStringLiteral("Снег"), {{QStringLiteral("a.jpg"), QByteArray("AAAA")},
                                                            {QStringLiteral("b.jpg"), QByteArray("BB")}}));
    ASSERT_TRUE(post);
    ASSERT_EQ(post->media.size(), 2);
    EXPECT_EQ(media.file(post->media[0]), "AAAA");
    EXPECT_EQ(media.file(post->media[1]), "BB");
    EXPECT_EQ(post->text, QStringLiteral("Снег"));
    const auto& requests = backend.http().requests();
    // Each photo takes two requests, one to open the upload and one to send the bytes. Two photos
    // make four, and the post comes fifth, once both media ids are known.
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].path, "/media/v1/uploads");
    EXPECT_EQ(requests[0].json()["kind"], "photo");
    EXPECT_EQ(requests[4].path, "/feed/v1/posts");

    // A post may consist of photos alone; its empty text is still sent as "" and not left out.
    const std::optional<FeedPost> photoOnly =
        awaitTask(api->publishPost(QString(), {{QStringLiteral("c.png"), QByteArray("CCC")}}));
    ASSERT_TRUE(photoOnly);
    EXPECT_EQ(backend.http().requests().last().json()["text"], "");
}

TEST_F(FeedApiTest, AFailingUploadCreatesNoPost) {
    // Only the sending of the bytes fails here; opening the upload still succeeds. The failure
    // must stop the publishing before the post request, or a post would appear without its photo.
    backend.http().route("PUT", "/media/v1/blobs/*", TestResponse::json(507, {{"error", "full"}}));
    const data::ApiException e =
        apiFailureOf(api->publishPost(QStringLiteral("x"), {{QStringLiteral("a.jpg"), "AAAA"}}));
    EXPECT_EQ(e.code(), QStringLiteral("full"));
    EXPECT_EQ(count("POST", "/feed/v1/posts"), 0);
    EXPECT_TRUE(feed.posts().isEmpty());
}

TEST_F(FeedApiTest, ACreatedPostWithAnUnreadableReplyIsNoFailure) {
    // The service accepted the post but its reply has none of the post's fields. The result is
    // then empty instead of a failure, since a caller told of a failure might publish the same
    // post twice.
    backend.http().route("POST", "/feed/v1/posts", TestResponse::json(200, {{"ok", true}}));
    EXPECT_FALSE(awaitTask(api->publishPost(QStringLiteral("x"), {})));
}

TEST_F(FeedApiTest, CommentsAndDeletion) {
    const QString id = feed.addPost(QStringLiteral("me-0001"), QStringLiteral("mine"));
    feed.addComment(id, QStringLiteral("au-2"), QStringLiteral("first"));
    const FeedComment added = awaitTask(api->addComment(id, QStringLiteral("second")));
    EXPECT_EQ(added.authorId, QStringLiteral("me-0001"));
    const std::vector<FeedComment> comments = awaitTask(api->fetchComments(id));
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0].text, QStringLiteral("first"));
    // Comments come oldest first, and the one returned by addComment equals its later reading as a
    // whole, not just in its text.
    EXPECT_EQ(comments[1], added);

    awaitTask(api->deletePost(id));
    EXPECT_EQ(feed.post(id), nullptr);
    // Deleting a post that is already gone is reported with its 404, not swallowed as a success.
    const data::ApiException gone = apiFailureOf(api->deletePost(id));
    EXPECT_EQ(gone.status(), 404);
}

TEST_F(FeedApiTest, AnIdThatIsNoSegmentIsNeverSent) {
    // Each of these would change the address: ".." climbs out, a slash adds a segment, a question
    // mark starts a query, and an empty id leaves the segment blank.
    for (const QString& id : {QStringLiteral("../posts"), QStringLiteral("a/b"), QStringLiteral("a?b"), QString()}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(apiFailureOf(api->deletePost(id)).code(), QStringLiteral("bad_response"));
        EXPECT_EQ(apiFailureOf(api->followUser(id)).code(), QStringLiteral("bad_response"));
        EXPECT_EQ(apiFailureOf(api->fetchMediaFile(id)).code(), QStringLiteral("bad_response"));
    }
    // Has to run before the valid follow below, which is the first request of this test.
    EXPECT_TRUE(backend.http().requests().isEmpty());
    awaitTask(api->followUser(QStringLiteral("au-7")));
    EXPECT_EQ(feed.follows(), QStringList{"au-7"});
}

TEST_F(FeedApiTest, PhotoDownloadsAreBoundedBySize) {
    // One byte over the limit, the smallest size that must fail. The small file shows that an
    // ordinary download passes on the same path.
    const QByteArray big(kMaxFeedPhotoBytes + 1, 'x');
    backend.http().route("GET", "/media/v1/files/big-1", TestResponse::text(200, big, "application/octet-stream"));
    backend.http().route("GET", "/media/v1/files/small-1", TestResponse::text(200, "PNG", "application/octet-stream"));
    EXPECT_EQ(awaitTask(api->fetchMediaFile(QStringLiteral("small-1"))), "PNG");
    EXPECT_FALSE(apiFailureOf(api->fetchMediaFile(QStringLiteral("big-1"))).code().isEmpty());
}

TEST_F(FeedApiTest, ADeclaredSizeOverTheLimitEndsTheDownloadAtItsFirstPiece) {
    // The rest of the body is never sent: only the declared length can end this download.
    TestResponse big = TestResponse::text(200, QByteArray(kMaxFeedPhotoBytes + 1, 'x'), "application/octet-stream");
    // Only the first 64 KiB piece leaves the backend, far too little for a check that merely
    // counts received bytes.
    big.chunkSize = 64 * 1024;
    big.holdAfterFirstChunk = true;
    backend.http().route("GET", "/media/v1/files/big-2", big);
    EXPECT_FALSE(apiFailureOf(api->fetchMediaFile(QStringLiteral("big-2"))).code().isEmpty());
    // Lets the held reply go before the backend is torn down.
    backend.http().releaseHeld();
}

TEST_F(FeedApiTest, ProfileNamesAskForAtMostAHundredIds) {
    QStringList ids;
    // Ids run from u-0 to u-149. Only the first hundred are asked for, and the rest are dropped,
    // not sent in a second request.
    for (int i = 0; i < 150; ++i) ids << QStringLiteral("u-%1").arg(i);
    feed.setName(QStringLiteral("u-0"), QStringLiteral("Аня"));
    const QHash<QString, QString> names = awaitTask(api->fetchProfileNames(ids));
    const auto sent = backend.http().requestsTo("/id/v1/users/profiles");
    ASSERT_EQ(sent.size(), 1);
    const TestJson asked = sent[0].json()["ids"];
    ASSERT_EQ(asked.size(), 100u);
    EXPECT_EQ(asked[0], "u-0");
    EXPECT_EQ(asked[99], "u-99");
    EXPECT_EQ(names.size(), 100);
    EXPECT_EQ(names.value(QStringLiteral("u-0")), QStringLiteral("Аня"));
    // The "?" default tells two cases apart: an id that was asked but has no name is present with
    // an empty name, while an id not in the result would give "?".
    EXPECT_EQ(names.value(QStringLiteral("u-1"), QStringLiteral("?")), QString());

    // An empty list is answered without a request, so the count stays at 1.
    EXPECT_TRUE(awaitTask(api->fetchProfileNames({})).isEmpty());
    EXPECT_EQ(backend.http().requestsTo("/id/v1/users/profiles").size(), 1);
}

TEST_F(FeedApiTest, ANamelessProfileIsResolvedOnce) {
    // Two local sources come before the service: the contact list and the user's own id and name.
    auto names = std::make_shared<FeedNames>(
        FeedNames::Sources{[] {
                               chats::Contact contact;
                               contact.id = QStringLiteral("c-1");
                               contact.name = QStringLiteral("Контакт");
                               return QList<chats::Contact>{contact};
                           },
                           [] {
                               return std::pair{QStringLiteral("me-0001"), QStringLiteral("Я")};
                           }});
    // The first two are known locally and "u-1" appears twice, so a single id is left to ask for.
    const QStringList authors{"c-1", "me-0001", "u-1", "u-1"};
    awaitTask(FeedNames::resolve(names, api, authors));
    EXPECT_EQ(names->displayName(QStringLiteral("c-1")), QStringLiteral("Контакт"));
    EXPECT_EQ(names->displayName(QStringLiteral("me-0001")), QStringLiteral("Я"));
    // The service has no name for this id, so a general wording stands in for it.
    EXPECT_EQ(names->displayName(QStringLiteral("u-1")), QStringLiteral("Человек из Orvel"));
    const auto sent = backend.http().requestsTo("/id/v1/users/profiles");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].json()["ids"], TestJson({"u-1"}));
    // The empty answer is remembered too. Otherwise each resolve would ask again about people
    // without a name.
    awaitTask(FeedNames::resolve(names, api, authors));
    EXPECT_EQ(backend.http().requestsTo("/id/v1/users/profiles").size(), 1);
}

TEST_F(FeedApiTest, AFailedNameLookupIsAskedAgain) {
    auto names = std::make_shared<FeedNames>(FeedNames::Sources{});
    backend.http().route("POST", "/id/v1/users/profiles", TestResponse::json(503, {{"error", "busy"}}));
    // The 503 does not escape from resolve, and the id stays unknown. Storing an empty name here
    // would look like a nameless profile and block the later retry.
    awaitTask(FeedNames::resolve(names, api, {QStringLiteral("u-1")}));
    EXPECT_FALSE(names->contains(QStringLiteral("u-1")));
    feed.setName(QStringLiteral("u-1"), QStringLiteral("Оля"));
    // A second service on the same backend takes the profiles path back from the 503 route. It
    // keeps its own names, so the name is set on it as well.
    orvel::test::TestFeedService again(backend.http());
    again.setName(QStringLiteral("u-1"), QStringLiteral("Оля"));
    awaitTask(FeedNames::resolve(names, api, {QStringLiteral("u-1")}));
    EXPECT_EQ(names->displayName(QStringLiteral("u-1")), QStringLiteral("Оля"));
}

}  // namespace
}  // namespace orvel::social
