#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

#include "data/net/ApiBody.h"

namespace orvel::social {

// Longest texts kept from the service; the composer and the comment field hold the same limits.
inline constexpr qsizetype kMaxPostText = 2000;
inline constexpr qsizetype kMaxCommentText = 1000;
inline constexpr int kMaxPostPhotos = 10;

// A feed reply that breaks the reading rules. Not an ApiException: the request itself succeeded.
class FeedFormatError : public std::runtime_error {
public:
    explicit FeedFormatError(const char* what) : std::runtime_error(what) {}
};

struct FeedPost {
    QString id;
    QString authorId;
    QString text;
    QStringList media;  // media file ids, in the post's order
    QDateTime createdAt;
    int likes = 0;
    bool liked = false;
    int comments = 0;
    friend bool operator==(const FeedPost&, const FeedPost&) = default;
};

struct FeedComment {
    QString id;
    QString authorId;
    QString text;
    QDateTime createdAt;
    friend bool operator==(const FeedComment&, const FeedComment&) = default;
};

struct FeedPage {
    std::vector<FeedPost> posts;
    std::optional<qint64> nextBefore;  // none on the last page
};

// A copy with the given fields replaced.
FeedPost copyFeedPost(const FeedPost& post, std::optional<int> likes = {}, std::optional<bool> liked = {},
                      std::optional<int> comments = {});

// Readers of the service's records; each throws FeedFormatError. Ids must be safe path segments.
FeedPost parseFeedPost(const data::Json& value);
FeedComment parseFeedComment(const data::Json& value);
FeedPage parseFeedPage(const data::Json& body);
std::vector<FeedComment> parseFeedComments(const data::Json& body);

}  // namespace orvel::social
