/*
 * Holds the feed's posts for a list view and turns each new full list into the model signals that
 * fit it. `sync` compares the ids of the held rows with the start of the new list: a match leads
 * to in-place updates and then an append, a mismatch to a model reset.
 */
#include "social/feed/FeedPostsModel.h"

#include <QVariantMap>

namespace orvel::social {

namespace {
QString idOf(const QVariant& row) { return row.toMap().value(QStringLiteral("postId")).toString(); }

// Whether the first rows of `next` carry the ids of `rows`, in order.
bool startsWithIds(const QVariantList& next, const QVariantList& rows) {
    // Fewer rows than before count as a mismatch. With no held rows everything matches, so the
    // first fill is an append and not a reset.
    if (next.size() < rows.size()) return false;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (idOf(next[i]) != idOf(rows[i])) return false;
    return true;
}
}  // namespace

int FeedPostsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FeedPostsModel::data(const QModelIndex& index, int role) const {
    if (role != PostRole || !index.isValid() || index.row() >= rows_.size()) return {};
    return rows_[index.row()];
}

QHash<int, QByteArray> FeedPostsModel::roleNames() const { return {{PostRole, "post"}}; }

void FeedPostsModel::sync(const QVariantList& posts) {
    if (!startsWithIds(posts, rows_)) {
        beginResetModel();
        rows_ = posts;
        endResetModel();
        return;
    }
    // The check above makes `posts` at least as long as `rows_`, so `posts[i]` is in range.
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (rows_[i] == posts[i]) continue;
        rows_[i] = posts[i];
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at, {PostRole});
    }
    if (posts.size() > rows_.size()) {
        // Qt takes the first and last new row, both inclusive: growing from 20 rows to 30
        // announces 20 to 29.
        beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(posts.size() - 1));
        for (qsizetype i = rows_.size(); i < posts.size(); ++i) rows_.append(posts[i]);
        endInsertRows();
    }
}

}  // namespace orvel::social
