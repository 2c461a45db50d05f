/*
 * Keeps a feed in memory and answers HTTP requests on it with JSON. The constructor binds the
 * routes to handlers, which check the bearer token first, then the body or path, and then read or
 * change posts_. A post made over HTTP goes through addPost just like one a test adds, so both
 * draw on the same id counter and clock. That clock rises with each post and comment, which keeps
 * posts_ in ascending time order, and page relies on that order for its cursor.
 */
#include "support/TestFeedService.h"

#include <QUrlQuery>

namespace orvel::test {
namespace {}  // namespace

// The handlers capture this, so the object must stay alive, at the same address, for as long as
// the server can call them.
TestFeedService::TestFeedService(TestHttpsServer& http, QString self) : self_(std::move(self)) {
    http.route("GET", "/feed/v1/posts", [this](const RecordedRequest& r) { return page(r); });
    http.route("POST", "/feed/v1/posts", [this](const RecordedRequest& r) { return create(r); });
    // PUT is for likes, GET and POST are for comments, and DELETE takes back a like or removes the
    // post itself; onPost tells them apart by the rest of the path.
    for (const char* method : {"GET", "POST", "PUT", "DELETE"})
        http.route(method, "/feed/v1/posts/*", [this](const RecordedRequest& r) { return onPost(r); });
    http.route("PUT", "/feed/v1/follows/*", [this](const RecordedRequest& r) {
        if (!r.hasBearer()) return TestResponse::apiError(401, "unauthorized");
        // Follows are kept in order of arrival, and a repeated one is stored again.
        follows_.append(QString::fromLatin1(r.path.mid(int(qstrlen("/feed/v1/follows/")))));
        return TestResponse::text(204, "");
    });
    http.route("POST", "/id/v1/users/profiles", [this](const RecordedRequest& r) { return profiles(r); });
}

// Posts and comments share nextId_ and clock_: a post, a comment and a second post get post-1, c-2
// and post-3, each 1000 later than the one before. No two posts have equal times, so a time can
// serve as a page cursor.
QString TestFeedService::addPost(const QString& authorId, const QString& text, QStringList media) {
    Post post;
    post.id = QStringLiteral("post-%1").arg(nextId_++);
    post.authorId = authorId;
    post.text = text;
    post.media = std::move(media);
    post.createdAt = (clock_ += 1000);
    posts_.append(post);
    return post.id;
}

// An unknown post id is ignored and uses up neither an id nor a clock step.
void TestFeedService::addComment(const QString& postId, const QString& authorId, const QString& text) {
    if (Post* post = find(postId))
        post->comments.append(TestJson{{"id", QStringLiteral("c-%1").arg(nextId_++).toStdString()},
                                       {"author_id", authorId.toStdString()},
                                       {"text", text.toStdString()},
                                       {"created_at", (clock_ += 1000)}});
}

// The pointer leads into posts_, so it holds only until a post is added or removed.
const TestFeedService::Post* TestFeedService::post(const QString& id) const {
    for (const Post& p : posts_)
        if (p.id == id) return &p;
    return nullptr;
}

TestFeedService::Post* TestFeedService::find(const QString& id) {
    for (Post& p : posts_)
        if (p.id == id) return &p;
    return nullptr;
}

// Likes and comments go out as counts, and "liked" is answered from the view of self_. The
// comments themselves come from the post's comments route.
TestJson TestFeedService::postJson(const Post& post) const {
    TestJson media = TestJson::array();
    for (const QString& m : post.media) media.push_back(m.toStdString());
    return {{"id", post.id.toStdString()},           {"author_id", post.authorId.toStdString()},
            {"text", post.text.toStdString()},       {"media", media},
            {"created_at", post.createdAt},          {"likes", post.likedBy.size()},
            {"liked", post.likedBy.contains(self_)}, {"comments", post.comments.size()}};
}

TestResponse TestFeedService::page(const RecordedRequest& request) {
    if (!request.hasBearer()) return TestResponse::apiError(401, "unauthorized");
    const QUrlQuery query(QString::fromLatin1(request.query));
    const QString before = query.queryItemValue(QStringLiteral("before"));
    bool ok = true;
    // Without a cursor the limit is the largest qint64, so the first page starts at the newest
    // post.
    const qint64 cursor = before.isEmpty() ? std::numeric_limits<qint64>::max() : before.toLongLong(&ok);
    if (!ok) return TestResponse::apiError(400, "bad_cursor");
    TestJson items = TestJson::array();
    qint64 last = 0;
    bool more = false;
    for (qsizetype i = posts_.size() - 1; i >= 0; --i) {
        const Post& p = posts_[i];
        // The comparison is strict because the cursor is the time of the last post already sent.
        // With pages of 2 and posts at 1000, 2000 and 3000, the first page holds 3000 and 2000
        // with next_before 2000; the second holds 1000 and has no next_before.
        if (p.createdAt >= cursor) continue;
        // Checked before adding, so more is set only when a further older post exists; a last page
        // that is exactly full gets no cursor.
        if (int(items.size()) == pageSize_) {
            more = true;
            break;
        }
        items.push_back(postJson(p));
        last = p.createdAt;
    }
    TestJson body{{"items", items}};
    if (more) body["next_before"] = last;
    return TestResponse::json(200, body);
}

TestResponse TestFeedService::create(const RecordedRequest& request) {
    if (!request.hasBearer()) return TestResponse::apiError(401, "unauthorized");
    const TestJson body = request.json();
    if (!body.is_object() || !body.contains("text") || !body["text"].is_string() || !body.contains("media") ||
        !body["media"].is_array())
        return TestResponse::apiError(400, "bad_request");
    QStringList media;
    for (const TestJson& m : body["media"]) media.append(QString::fromStdString(m.get<std::string>()));
    const QString id = addPost(self_, QString::fromStdString(body["text"].get<std::string>()), media);
    return TestResponse::json(200, postJson(*post(id)));
}

TestResponse TestFeedService::onPost(const RecordedRequest& request) {
    if (!request.hasBearer()) return TestResponse::apiError(401, "unauthorized");
    // "post-1/like" splits into the id and the tail "like". For a bare id, value(1) gives an empty
    // tail.
    const QList<QByteArray> parts = request.path.mid(int(qstrlen("/feed/v1/posts/"))).split('/');
    Post* p = find(QString::fromLatin1(parts.value(0)));
    if (!p) return TestResponse::apiError(404, "not_found");
    const QByteArray tail = parts.value(1);
    if (tail.isEmpty() && request.method == "DELETE") {
        if (p->authorId != self_) return TestResponse::apiError(403, "forbidden");
        posts_.removeIf([&](const Post& x) { return x.id == p->id; });
        return TestResponse::text(204, "");
    }
    if (tail == "like" && request.method == "PUT") {
        // A repeated like leaves one entry, so the count stays right and the reply is the same
        // 204.
        if (!p->likedBy.contains(self_)) p->likedBy.append(self_);
        return TestResponse::text(204, "");
    }
    if (tail == "like" && request.method == "DELETE") {
        p->likedBy.removeAll(self_);
        return TestResponse::text(204, "");
    }
    if (tail == "comments" && request.method == "GET") {
        TestJson items = TestJson::array();
        for (const TestJson& c : p->comments) items.push_back(c);
        return TestResponse::json(200, {{"items", items}});
    }
    if (tail == "comments" && request.method == "POST") {
        const TestJson body = request.json();
        if (!body.is_object() || !body.contains("text") || !body["text"].is_string())
            return TestResponse::apiError(400, "bad_request");
        // addComment changes the post's own comment list and not posts_, so p stays valid and
        // last() is the comment just made.
        addComment(p->id, self_, QString::fromStdString(body["text"].get<std::string>()));
        return TestResponse::json(200, p->comments.last());
    }
    return TestResponse::apiError(404, "not_found");
}

TestResponse TestFeedService::profiles(const RecordedRequest& request) {
    if (!request.hasBearer()) return TestResponse::apiError(401, "unauthorized");
    const TestJson body = request.json();
    if (!body.is_object() || !body.contains("ids") || !body["ids"].is_array())
        return TestResponse::apiError(400, "bad_request");
    TestJson items = TestJson::array();
    for (const TestJson& id : body["ids"]) {
        const QString userId = QString::fromStdString(id.get<std::string>());
        // The reply has one item per requested id, in the order asked, with repeated ids repeated.
        TestJson item{{"user_id", userId.toStdString()}};
        if (names_.contains(userId)) item["name"] = names_.value(userId).toStdString();
        items.push_back(item);
    }
    return TestResponse::json(200, {{"items", items}});
}

}  // namespace orvel::test
