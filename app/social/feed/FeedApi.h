#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "social/feed/FeedRecords.h"

namespace orvel {
namespace data {
class ApiClient;
}
namespace media {
class MediaApi;
}
}  // namespace orvel

namespace orvel::social {

// Most ids one profile request asks for.
inline constexpr int kMaxProfileIds = 100;
// Bounds of one photo download: its size, and how long it may deliver nothing.
inline constexpr qint64 kMaxFeedPhotoBytes = 20LL * 1024 * 1024;

// A photo of the composer: its file name and bytes.
struct PostPhoto {
    QString name;
    QByteArray bytes;
};

// The client of the feed service. Failures of the service are ApiExceptions; a reply that breaks
// the reading rules is a FeedFormatError. Holds no state of its own.
class FeedApi {
public:
    FeedApi(std::shared_ptr<data::ApiClient> feedClient, std::shared_ptr<data::ApiClient> identityClient,
            std::shared_ptr<media::MediaApi> media);

    QCoro::Task<FeedPage> fetchFeedPosts(std::optional<qint64> before);
    // Uploads the photos one at a time, then creates the post. The post exists once the service
    // took it: an unreadable reply to that step gives none instead of a failure.
    QCoro::Task<std::optional<FeedPost>> publishPost(QString text, std::vector<PostPhoto> photos);
    QCoro::Task<> deletePost(QString postId);
    QCoro::Task<> setPostLike(QString postId, bool like);
    QCoro::Task<> followUser(QString userId);
    QCoro::Task<std::vector<FeedComment>> fetchComments(QString postId);
    QCoro::Task<FeedComment> addComment(QString postId, QString text);
    // The file's bytes, at most kMaxFeedPhotoBytes.
    QCoro::Task<QByteArray> fetchMediaFile(QString fileId);
    // Names of the first kMaxProfileIds ids (empty for a profile without one); nothing is sent for
    // no ids.
    QCoro::Task<QHash<QString, QString>> fetchProfileNames(QStringList ids);

    // The one contact lookup's client (the identity service).
    const std::shared_ptr<data::ApiClient>& identityClient() const { return identity_; }

private:
    std::shared_ptr<data::ApiClient> feed_;
    std::shared_ptr<data::ApiClient> identity_;
    std::shared_ptr<media::MediaApi> media_;
};

// "/feed/v1/posts/<id>" and so on: the id checked and encoded as one path segment; an id that is
// not safe fails with "bad_response" before anything is sent.
QString feedPath(const QString& prefix, const QString& id, const QString& suffix = {});

}  // namespace orvel::social
