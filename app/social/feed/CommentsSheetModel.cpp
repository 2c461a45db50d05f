/*
 * Loads the comments of one post, sends new ones and reports the final count to the feed when the
 * sheet is destroyed. open() must come first, as it supplies the API, the names and the post;
 * loading and sending then run as separate coroutines that may finish in either order. Comments
 * added here are kept in a list of their own, so that a load finishing later can merge them and
 * the count can be worked out without the service's list.
 */
#include "social/feed/CommentsSheetModel.h"

#include <algorithm>

#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"
#include "data/net/ApiException.h"
#include "social/SocialLog.h"
#include "social/feed/FeedApi.h"
#include "social/feed/FeedListModel.h"
#include "social/feed/FeedNames.h"
#include "social/feed/FeedTexts.h"

namespace orvel::social {

namespace {
const QString kCommentsSpawnTag = QStringLiteral("social.comments");
}

struct CommentsSteps {
    static QCoro::Task<> load(QPointer<CommentsSheetModel> self, std::shared_ptr<FeedApi> api,
                              std::shared_ptr<FeedNames> names, QString postId) {
        std::vector<FeedComment> found;
        bool failed = false;
        try {
            found = co_await api->fetchComments(postId);
            // Names are resolved before the list is stored, so the rows can be drawn with them the
            // first time. An error of a caught kind in either request counts as a failed load.
            QStringList authors;
            for (const FeedComment& c : found) authors.append(c.authorId);
            co_await FeedNames::resolve(names, api, authors);
        } catch (const data::ApiException& e) {
            qCInfo(lcSocial) << "comments not loaded:" << e.code();
            failed = true;
        } catch (const FeedFormatError&) {
            qCInfo(lcSocial) << "comments reply unreadable";
            failed = true;
        }
        if (!self) co_return;
        if (failed) {
            // An empty list ends the waiting state, but a comment already added here is kept.
            // `loaded_` stays false, so closeCount() does not take this list for the whole.
            if (!self->comments_) self->comments_.emplace();
        } else {
            self->loaded_ = true;
            // A comment added while the list was on its way stays shown.
            for (const FeedComment& mine : self->added_)
                if (std::none_of(found.begin(), found.end(), [&](const FeedComment& c) { return c.id == mine.id; }))
                    found.push_back(mine);
            self->comments_ = std::move(found);
        }
        emit self->changed();
    }

    static QCoro::Task<> send(QPointer<CommentsSheetModel> self, std::shared_ptr<FeedApi> api, QString postId,
                              QString text) {
        FeedComment added;
        try {
            added = co_await api->addComment(postId, text);
        } catch (const data::ApiException& e) {
            if (!self) co_return;
            // Cleared before the signals so that a handler can send again at once.
            self->sending_ = false;
            emit self->changed();
            emit self->notice(data::apiErrorText(e, AppStrings::current().localeName()));
            co_return;
        } catch (const FeedFormatError&) {
            if (!self) co_return;
            self->sending_ = false;
            emit self->changed();
            emit self->notice(uiText(feed_texts::unreadable));
            co_return;
        }
        if (!self) co_return;
        emit self->sent();
        // The comment can be accepted before the list has loaded; it is then shown alone until
        // load() merges it through `added_`.
        if (!self->comments_) self->comments_.emplace();
        self->comments_->push_back(added);
        self->added_.push_back(std::move(added));
        self->sending_ = false;
        emit self->changed();
    }
};

CommentsSheetModel::CommentsSheetModel(QObject* parent) : QObject(parent) {}

CommentsSheetModel::~CommentsSheetModel() {
    // A sheet that was never opened has no count to report.
    if (!feed_ || postId_.isEmpty()) return;
    // Reported after the sheet is gone, so the list never redraws under a closing sheet.
    QPointer<FeedListModel> feed = feed_;
    // The post id and the count are copied now because the queued call runs when this object no
    // longer exists.
    const QString postId = postId_;
    const int count = closeCount();
    QMetaObject::invokeMethod(
        feed.data(),
        [feed, postId, count] {
            if (feed) feed->setCommentCount(postId, count);
        },
        Qt::QueuedConnection);
}

void CommentsSheetModel::open(FeedListModel* feed, const QString& postId) {
    // A sheet serves one post: once `postId_` is set, further calls do nothing.
    if (!feed || !feed->api() || !postId_.isEmpty()) return;
    feed_ = feed;
    api_ = feed->api();
    names_ = feed->names();
    postId_ = postId;
    // A negative count from the feed is taken as 0, so that additions are counted up from zero.
    postCount_ = std::max(0, feed->commentCount(postId));
    emit changed();
    spawn(CommentsSteps::load(QPointer<CommentsSheetModel>(this), api_, names_, postId_), kCommentsSpawnTag);
}

// Returns false when nothing was started: blank text, an earlier send still running, or a sheet
// not opened. The text is trimmed first and then cut to the limit, so outer spaces do not use it
// up.
bool CommentsSheetModel::send(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || sending_ || !api_) return false;
    sending_ = true;
    emit changed();
    spawn(CommentsSteps::send(QPointer<CommentsSheetModel>(this), api_, postId_, trimmed.left(kMaxCommentText)),
          kCommentsSpawnTag);
    return true;
}

// With 5 on the post and 2 added before the load, the result is 7. After the load the list already
// holds the added ones, so adding them again would count them twice; `comments_` is set whenever
// `loaded_` is true.
int CommentsSheetModel::closeCount() const {
    // Until the service's list is shown, the post's count plus what was added here.
    if (!loaded_) return postCount_ + static_cast<int>(added_.size());
    return static_cast<int>(comments_->size());
}

// Gives an empty list both while loading and when there are no comments. Names are looked up on
// each read, so they are not stored with the comments.
QVariantList CommentsSheetModel::comments() const {
    QVariantList out;
    if (!comments_) return out;
    for (const FeedComment& c : *comments_)
        out.append(QVariantMap{{QStringLiteral("commentId"), c.id},
                               {QStringLiteral("authorId"), c.authorId},
                               {QStringLiteral("name"), names_ ? names_->displayName(c.authorId) : QString()},
                               {QStringLiteral("text"), c.text}});
    return out;
}

QVariantMap CommentsSheetModel::texts() const {
    namespace t = feed_texts;
    return {{QStringLiteral("title"), uiText(t::comments)},
            {QStringLiteral("empty"), uiText(t::noComments)},
            {QStringLiteral("hint"), uiText(t::writeComment)}};
}

}  // namespace orvel::social
