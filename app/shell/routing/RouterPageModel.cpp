/*
 * Keeps a copy of the router's pages and turns each stackChanged into row removals and insertions
 * at the end of the list. sync() compares the copy with the router's list by page key, and data()
 * answers from the copy, so views see the rows as they were announced to them.
 */
#include "shell/routing/RouterPageModel.h"

#include "shell/routing/Router.h"

namespace orvel::shell {

RouterPageModel::RouterPageModel(Router* router, QObject* parent) : QAbstractListModel(parent), router_(router) {
    if (!router_) return;
    pages_ = router_->pages();
    connect(router_, &Router::stackChanged, this, &RouterPageModel::sync);
}

int RouterPageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(pages_.size()); }

QHash<int, QByteArray> RouterPageModel::roleNames() const {
    return {{KeyRole, "key"},           {ScreenRole, "screen"},       {NameRole, "name"},
            {LocationRole, "location"}, {ArgumentsRole, "arguments"}, {ScreenArgumentsRole, "screenArguments"},
            {BranchRole, "branch"},     {IsTopRole, "isTop"}};
}

QVariant RouterPageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= pages_.size()) return {};
    const RoutePage& page = pages_[index.row()];
    switch (role) {
        case KeyRole:
            return page.key;
        case ScreenRole:
            return page.screen;
        case NameRole:
            return page.name;
        case LocationRole:
            return page.location;
        case ArgumentsRole:
            return page.arguments;
        case ScreenArgumentsRole:
            return page.screenArguments;
        case BranchRole:
            return page.branch;
        case IsTopRole:
            return index.row() == pages_.size() - 1;
        default:
            return {};
    }
}

void RouterPageModel::sync() {
    if (!router_) return;
    const QList<RoutePage>& next = router_->pages();
    const int oldCount = int(pages_.size());
    // Rows match while their keys do. A push from [a, b] to [a, b, c] keeps 2 and inserts row 2; a
    // go() to a page with a new key keeps 0 and refills the list; a tab switch with a page pushed
    // over the shell keeps the shell's row and removes the other.
    int keep = 0;
    while (keep < pages_.size() && keep < next.size() && pages_[keep].key == next[keep].key) ++keep;
    // A shell page keeps its key across tab switches only while it stays; its branch may change.
    for (int i = 0; i < keep; ++i) pages_[i] = next[i];
    if (keep < pages_.size()) {
        // The last row is inclusive, and the copy may shrink only between the begin and end calls.
        beginRemoveRows({}, keep, int(pages_.size()) - 1);
        pages_.erase(pages_.begin() + keep, pages_.end());
        endRemoveRows();
    }
    if (keep < next.size()) {
        beginInsertRows({}, keep, int(next.size()) - 1);
        for (int i = keep; i < next.size(); ++i) pages_.append(next[i]);
        endInsertRows();
    }
    // Covers the whole list, because a push or pop also changes isTop on a row that stayed.
    if (!pages_.isEmpty()) emit dataChanged(index(0), index(int(pages_.size()) - 1), {IsTopRole, BranchRole});
    if (oldCount != pages_.size()) emit countChanged();
}

}  // namespace orvel::shell
