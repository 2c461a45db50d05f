#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

#include "social/feed/FeedListModel.h"
#include "social/feed/FeedRecords.h"

namespace orvel::social {

class FeedApi;
class FeedNames;

// The comments of one post and the field to add one. It reads names through the list's map and,
// when the sheet goes, hands the list the count to show: the comments as last shown, or the post's
// own count while they are loading or could not be loaded.
class CommentsSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QVariantList comments READ comments NOTIFY changed)
    Q_PROPERTY(int closeCount READ closeCount NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    explicit CommentsSheetModel(QObject* parent = nullptr);
    ~CommentsSheetModel() override;

    bool loading() const { return !comments_.has_value(); }
    bool sending() const { return sending_; }
    QVariantList comments() const;
    int closeCount() const;
    QVariantMap texts() const;

    // Starts on the list's post: loads its comments once.
    Q_INVOKABLE void open(orvel::social::FeedListModel* feed, const QString& postId);
    // Sends the trimmed text; false when there is nothing to send or a comment is on its way.
    Q_INVOKABLE bool send(const QString& text);

signals:
    void changed();
    // The comment was added: the field may be cleared.
    void sent();
    void notice(const QString& text);

private:
    friend struct CommentsSteps;

    QPointer<FeedListModel> feed_;
    std::shared_ptr<FeedApi> api_;
    std::shared_ptr<FeedNames> names_;
    QString postId_;
    int postCount_ = 0;
    std::optional<std::vector<FeedComment>> comments_;
    bool loaded_ = false;             // the service's list arrived
    std::vector<FeedComment> added_;  // through this sheet
    bool sending_ = false;
};

}  // namespace orvel::social
