/*
 * Turns the feed service's JSON into posts, comments and pages. The page and comment list readers
 * take the list from `items` and pass each entry to its record reader, which in turn uses the
 * small field readers. Nothing here catches, so one bad entry fails the whole reply. Absent and
 * null fields are treated alike: ids and the creation time throw, while texts, counts and media
 * fall back to empty or zero.
 */
#include "social/feed/FeedRecords.h"

#include <cmath>

#include "data/net/SafeId.h"

namespace orvel::social {

using data::isSafeId;
using data::Json;

namespace {

// Applied on both sides of the epoch by `createdAt`. The value is below 2^53, so a double holds it
// exactly.
constexpr double kMaxEpochMs = 8640000000000000.0;

// The result points into `object` and is valid only as long as that object is.
const Json* feedField(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

QString requiredId(const Json& object, const char* key) {
    const Json* value = feedField(object, key);
    if (!value || !value->is_string()) throw FeedFormatError("missing id");
    const QString id = QString::fromStdString(value->get<std::string>());
    if (!isSafeId(id)) throw FeedFormatError("unsafe id");
    return id;
}

// A text over `limit` is cut, not rejected; the limit counts UTF-16 units, as QString does.
QString optionalText(const Json& object, const char* key, qsizetype limit) {
    const Json* value = feedField(object, key);
    if (!value) return {};
    if (!value->is_string()) throw FeedFormatError("text is no string");
    return QString::fromStdString(value->get<std::string>()).left(limit);
}

// Drops a fraction toward zero: 12.9 gives 12 and -12.9 gives -12.
qint64 integerPart(const Json& value) {
    if (!value.is_number()) throw FeedFormatError("not a number");
    if (value.is_number_integer()) return value.get<qint64>();
    const double d = value.get<double>();
    // The bound lies under the qint64 maximum of about 9.22e18, because converting a double
    // outside the target range is undefined behaviour.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18) throw FeedFormatError("number out of range");
    return qint64(std::trunc(d));
}

int count(const Json& object, const char* key) {
    const Json* value = feedField(object, key);
    if (!value) return 0;
    const qint64 n = integerPart(*value);
    // Tested before the narrowing, so 3000000000 throws instead of turning into some other int.
    if (n > INT32_MAX || n < INT32_MIN) throw FeedFormatError("count out of range");
    return int(n);
}

QDateTime createdAt(const Json& object) {
    const Json* value = feedField(object, "created_at");
    if (!value) throw FeedFormatError("missing created_at");
    const qint64 ms = integerPart(*value);
    if (double(ms) > kMaxEpochMs || double(ms) < -kMaxEpochMs) throw FeedFormatError("created_at out of range");
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// The result refers either to a part of `body`, which must outlive its use, or to the shared empty
// array. That array is static because a reference to a local one would dangle. With it a missing
// list simply gives callers nothing to loop over.
const Json& items(const Json& body, bool& present) {
    static const Json empty = Json::array();
    if (!body.is_object()) throw FeedFormatError("reply is no object");
    const Json* list = feedField(body, "items");
    present = list != nullptr;
    if (!list) return empty;
    if (!list->is_array()) throw FeedFormatError("items is no list");
    return *list;
}

}  // namespace

// A given value replaces the field even when it is 0 or false; only an empty optional keeps the
// old one. With likes 5 and liked true, the comment count stays as it was.
FeedPost copyFeedPost(const FeedPost& post, std::optional<int> likes, std::optional<bool> liked,
                      std::optional<int> comments) {
    FeedPost copy = post;
    if (likes) copy.likes = *likes;
    if (liked) copy.liked = *liked;
    if (comments) copy.comments = *comments;
    return copy;
}

FeedPost parseFeedPost(const Json& value) {
    if (!value.is_object()) throw FeedFormatError("post is no object");
    FeedPost post;
    post.id = requiredId(value, "id");
    post.authorId = requiredId(value, "author_id");
    post.text = optionalText(value, "text", kMaxPostText);
    if (const Json* media = feedField(value, "media")) {
        if (!media->is_array()) throw FeedFormatError("media is no list");
        for (const Json& item : *media) {
            if (!item.is_string()) throw FeedFormatError("media id is no string");
            const QString id = QString::fromStdString(item.get<std::string>());
            if (!isSafeId(id)) throw FeedFormatError("unsafe media id");
            post.media.append(id);
        }
    }
    post.createdAt = createdAt(value);
    post.likes = count(value, "likes");
    // Read more leniently than the other fields: a missing, null or non-boolean value, such as 1,
    // means not liked and does not throw.
    const auto liked = value.find("liked");
    post.liked = liked != value.end() && liked->is_boolean() && liked->get<bool>();
    post.comments = count(value, "comments");
    return post;
}

FeedComment parseFeedComment(const Json& value) {
    if (!value.is_object()) throw FeedFormatError("comment is no object");
    FeedComment comment;
    comment.id = requiredId(value, "id");
    comment.authorId = requiredId(value, "author_id");
    comment.text = optionalText(value, "text", kMaxCommentText);
    comment.createdAt = createdAt(value);
    return comment;
}

FeedPage parseFeedPage(const Json& body) {
    bool present = false;
    FeedPage page;
    for (const Json& item : items(body, present)) page.posts.push_back(parseFeedPost(item));
    if (const Json* next = feedField(body, "next_before")) page.nextBefore = integerPart(*next);
    return page;
}

std::vector<FeedComment> parseFeedComments(const Json& body) {
    bool present = false;
    std::vector<FeedComment> out;
    for (const Json& item : items(body, present)) out.push_back(parseFeedComment(item));
    return out;
}

}  // namespace orvel::social
