#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

#include "core/providers/ProviderContainer.h"
#include "core/providers/ScopedViewModel.h"
#include "design/kit/forms/RefreshModel.h"
#include "social/feed/FeedPostsModel.h"
#include "social/feed/FeedRecords.h"

namespace orvel::social {

class FeedApi;
class FeedNames;

// The signed-in feed: its pages, likes, deletions, follows and the comment counts that the comment
// sheet reports. Card actions name the post by id. Loads are fenced: a reload makes every load
// still running stale, and "more" runs only alone, so a page is never applied twice or over a
// newer list.
class FeedListModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList posts READ posts NOTIFY changed)
    Q_PROPERTY(orvel::social::FeedPostsModel* postsModel READ postsModel CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(QString selfName READ selfName NOTIFY changed)
    Q_PROPERTY(QString selfId READ selfId NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    explicit FeedListModel(QObject* parent = nullptr);
    ~FeedListModel() override;

    QVariantList posts() const;
    FeedPostsModel* postsModel() { return &postsModel_; }
    bool loading() const { return loading_; }
    bool failed() const { return failed_; }
    bool hasMore() const { return nextBefore_.has_value(); }
    bool loadingMore() const { return moreRunning_; }
    QString failureText() const { return failureText_; }
    QString selfName() const;
    QString selfId() const;
    QVariantMap texts() const;
    const std::vector<FeedPost>& postList() const { return posts_; }
    // The post's comment count; -1 for a post not in the list.
    int commentCount(const QString& postId) const;
    const std::shared_ptr<FeedApi>& api() const { return api_; }
    const std::shared_ptr<FeedNames>& names() const { return names_; }

    // A reload from the top (the pull, after a post or a follow) or the next older page.
    QCoro::Task<> loadFeedPage(bool more);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void toggleLike(const QString& postId);
    Q_INVOKABLE void removePost(const QString& postId);
    // The comment sheet's count on closing.
    Q_INVOKABLE void setCommentCount(const QString& postId, int count);
    // The person the find-by-phone dialog found: name, userId.
    Q_INVOKABLE void follow(const QVariantMap& person);
    // The composer closed with a post.
    Q_INVOKABLE void published();
    Q_INVOKABLE void bindRefresh(orvel::design::RefreshModel* refresh);

signals:
    void changed();
    void notice(const QString& text);

protected:
    void attached() override;
    void retranslate() override { emit changed(); }

private:
    friend struct FeedListSteps;
    FeedPost* find(const QString& postId);
    QString errorText(const std::exception_ptr& error) const;

    std::shared_ptr<FeedApi> api_;
    std::shared_ptr<FeedNames> names_;
    std::vector<FeedPost> posts_;
    std::optional<qint64> nextBefore_;
    bool loading_ = true;
    bool failed_ = false;
    QString failureText_;
    // Bumped by every reload; a load that ends under another generation is dropped.
    quint64 generation_ = 0;
    bool moreRunning_ = false;
    FeedPostsModel postsModel_;
    ProviderSubscription contacts_;  // keeps the contacts current for the names
};

}  // namespace orvel::social
