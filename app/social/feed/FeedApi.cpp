/*
 * Turns feed actions into HTTP requests and their JSON replies into feed records. Posts, likes,
 * follows and comments go through the feed client, photo uploads through the media API, and
 * profile names through the identity client. An id that becomes part of a path passes through
 * feedPath first, so a bad one throws before its request is made. Replies are read by the parse
 * functions, except the profile list, which is checked here. The coroutines copy the shared
 * pointers they need before the first wait, so a request under way does not lean on this object's
 * members.
 */
#include "social/feed/FeedApi.h"

#include <QUrl>

#include "core/text/AppStrings.h"
#include "data/net/ApiClient.h"
#include "data/net/ApiException.h"
#include "data/net/SafeId.h"
#include "media/api/MediaApi.h"

namespace orvel::social {

using data::ApiClient;
using data::ApiQuery;
using data::Attachment;
using data::badResponseException;
using data::HttpHeaders;
using data::isSafeId;
using data::Json;

namespace {}  // namespace

// Only the id is encoded: prefix and suffix keep their slashes, so an accepted id 42 with the
// suffix "/like" gives "/feed/v1/posts/42/like". The coroutines below call this in their bodies,
// so its exception reaches the caller at co_await, like a failure of the service.
QString feedPath(const QString& prefix, const QString& id, const QString& suffix) {
    if (!isSafeId(id)) throw badResponseException(currentLocaleName());
    return prefix + QString::fromLatin1(QUrl::toPercentEncoding(id)) + suffix;
}

FeedApi::FeedApi(std::shared_ptr<ApiClient> feedClient, std::shared_ptr<ApiClient> identityClient,
                 std::shared_ptr<media::MediaApi> media)
    : feed_(std::move(feedClient)), identity_(std::move(identityClient)), media_(std::move(media)) {}

QCoro::Task<FeedPage> FeedApi::fetchFeedPosts(std::optional<qint64> before) {
    std::shared_ptr<ApiClient> client = feed_;
    std::optional<ApiQuery> query;
    // Without a bound no "before" parameter is sent; the list asks for its first page that way.
    if (before) query = ApiQuery{{QStringLiteral("before"), QString::number(*before)}};
    const QString path = QStringLiteral("/feed/v1/posts");
    const HttpHeaders noHeaders;
    const Json body = co_await client->apiGet(path, noHeaders, std::move(query));
    co_return parseFeedPage(body);
}

QCoro::Task<std::optional<FeedPost>> FeedApi::publishPost(QString text, std::vector<PostPhoto> photos) {
    std::shared_ptr<ApiClient> client = feed_;
    std::shared_ptr<media::MediaApi> media = media_;
    Json ids = Json::array();
    // The post refers to its photos by file id, so every upload has to end before the post is
    // sent. An upload that throws ends the coroutine with no post created. The ids keep the order
    // of the photos.
    for (PostPhoto& photo : photos) {
        const std::optional<QString> noMime;
        const std::optional<QString> kind = QStringLiteral("photo");
        // Only the bytes are moved out, which spares a copy of the photo; the name stays readable
        // for the same call.
        const Attachment uploaded = co_await media->uploadFile(std::move(photo.bytes), photo.name, noMime, kind);
        ids.push_back(uploaded.id.toStdString());
    }
    const Json body{{"text", text.toStdString()}, {"media", std::move(ids)}};
    const QString path = QStringLiteral("/feed/v1/posts");
    const Json reply = co_await client->apiPost(path, body);
    // Only the reading of the reply is inside the try. A failed request still throws to the
    // caller, who can then tell "not posted" from "posted, but the reply was unreadable".
    try {
        co_return parseFeedPost(reply);
    } catch (const FeedFormatError&) {
        co_return std::nullopt;
    }
}

QCoro::Task<> FeedApi::deletePost(QString postId) {
    std::shared_ptr<ApiClient> client = feed_;
    const QString path = feedPath(QStringLiteral("/feed/v1/posts/"), postId);
    const QByteArray method("DELETE");
    co_await client->apiSend(method, path);
}

QCoro::Task<> FeedApi::setPostLike(QString postId, bool like) {
    std::shared_ptr<ApiClient> client = feed_;
    const QString path = feedPath(QStringLiteral("/feed/v1/posts/"), postId, QStringLiteral("/like"));
    // Like and unlike share one path and differ in the method alone: true sends PUT, false sends
    // DELETE.
    const QByteArray method = like ? QByteArray("PUT") : QByteArray("DELETE");
    co_await client->apiSend(method, path);
}

QCoro::Task<> FeedApi::followUser(QString userId) {
    std::shared_ptr<ApiClient> client = feed_;
    const QString path = feedPath(QStringLiteral("/feed/v1/follows/"), userId);
    const QByteArray method("PUT");
    co_await client->apiSend(method, path);
}

QCoro::Task<std::vector<FeedComment>> FeedApi::fetchComments(QString postId) {
    std::shared_ptr<ApiClient> client = feed_;
    const QString path = feedPath(QStringLiteral("/feed/v1/posts/"), postId, QStringLiteral("/comments"));
    const Json reply = co_await client->apiGet(path);
    co_return parseFeedComments(reply);
}

QCoro::Task<FeedComment> FeedApi::addComment(QString postId, QString text) {
    std::shared_ptr<ApiClient> client = feed_;
    const QString path = feedPath(QStringLiteral("/feed/v1/posts/"), postId, QStringLiteral("/comments"));
    const Json body{{"text", text.toStdString()}};
    const Json reply = co_await client->apiPost(path, body);
    co_return parseFeedComment(reply);
}

QCoro::Task<QByteArray> FeedApi::fetchMediaFile(QString fileId) {
    const QString path = feedPath(QStringLiteral("/media/v1/files/"), fileId);
    // The reader is built on the feed client instead of using media_, so the download goes out
    // through the same client as the posts.
    media::MediaApi reader(feed_);
    std::shared_ptr<QByteArray> buffer = std::make_shared<QByteArray>();
    media::DownloadProgress noProgress;
    media::DownloadCancelled neverCancelled;
    QByteArray bytes = co_await reader.getBytesRanged(path, buffer, noProgress, neverCancelled, kMaxFeedPhotoBytes);
    co_return bytes;
}

QCoro::Task<QHash<QString, QString>> FeedApi::fetchProfileNames(QStringList ids) {
    std::shared_ptr<ApiClient> client = identity_;
    QHash<QString, QString> names;
    if (ids.isEmpty()) co_return names;
    // Of 130 ids the first 100 are asked for; the other 30 are missing from the result, so
    // FeedNames still counts them as unknown.
    if (ids.size() > kMaxProfileIds) ids.resize(kMaxProfileIds);
    Json asked = Json::array();
    for (const QString& id : ids) asked.push_back(id.toStdString());
    const Json body{{"ids", std::move(asked)}};
    const QString path = QStringLiteral("/id/v1/users/profiles");
    const Json reply = co_await client->apiPost(path, body);
    const auto list = reply.find("items");
    // A reply with no items, or with null, means no names and is no error; items of another type
    // fail as a format error.
    if (list == reply.end() || list->is_null()) co_return names;
    if (!list->is_array()) throw FeedFormatError("items is no list");
    for (const Json& item : *list) {
        // One malformed profile fails the whole reply, and the names read before it are dropped
        // with it.
        if (!item.is_object()) throw FeedFormatError("profile is no object");
        const auto id = item.find("user_id");
        if (id == item.end() || !id->is_string()) throw FeedFormatError("profile without user_id");
        const QString userId = QString::fromStdString(id->get<std::string>());
        if (!ids.contains(userId)) continue;  // only the ids that were asked for
        const auto name = item.find("name");
        // A missing name, or one that is no string, stays empty but is still inserted below. The
        // caller can so tell a profile without a name from an id that got no answer. The cut to 80
        // counts UTF-16 units, after trimming.
        QString text;
        if (name != item.end() && name->is_string())
            text = QString::fromStdString(name->get<std::string>()).trimmed().left(80);
        names.insert(userId, text);
    }
    co_return names;
}

}  // namespace orvel::social
