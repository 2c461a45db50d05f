#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orvel::social {

// The feed's posts as list rows, one "post" map each. A change of likes or counts updates its row
// in place and an older page is appended, so the list keeps its place and its cards.
class FeedPostsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { PostRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the rows to `posts` (maps with "postId"): the same ids in the same order update the
    // rows that changed, the old rows followed by new ones append, anything else starts over.
    void sync(const QVariantList& posts);

private:
    QVariantList rows_;
};

}  // namespace orvel::social
