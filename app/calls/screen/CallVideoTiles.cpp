/*
 * Keeps one row per remote participant and a grid layout that depends only on the row count and
 * the area. A new participant list is reconciled with the rows in place: leavers are removed, then
 * the rest are moved, inserted or updated until the rows match the list. Names come from the
 * callback given at construction, on insertion and again on rename(), so that callback must be
 * callable.
 */
#include "calls/screen/CallVideoTiles.h"

#include <algorithm>

namespace orvel::calls {

CallVideoTiles::CallVideoTiles(NameOf nameOf, QObject* parent)
    : QAbstractListModel(parent), nameOf_(std::move(nameOf)) {}

// The list is flat: a valid parent is a row, and rows have no children.
int CallVideoTiles::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant CallVideoTiles::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const Row& row = rows_[std::size_t(index.row())];
    switch (role) {
        case IdentityRole:
            return row.identity;
        case NameRole:
        case Qt::DisplayRole:
            return row.name;
        case CameraOnRole:
            return row.cameraOn;
        default:
            return {};
    }
}

QHash<int, QByteArray> CallVideoTiles::roleNames() const {
    return {{IdentityRole, "identity"}, {NameRole, "name"}, {CameraOnRole, "cameraOn"}};
}

QStringList CallVideoTiles::identities() const {
    QStringList out;
    for (const Row& row : rows_) out << row.identity;
    return out;
}

void CallVideoTiles::setAreaWidth(qreal width) {
    // qFuzzyCompare is of no use when one value is 0, as the area is at first, so both sides are
    // shifted by 1.
    if (qFuzzyCompare(width + 1, areaWidth_ + 1)) return;
    areaWidth_ = width;
    relayout();
}

void CallVideoTiles::setAreaHeight(qreal height) {
    if (qFuzzyCompare(height + 1, areaHeight_ + 1)) return;
    areaHeight_ = height;
    relayout();
}

void CallVideoTiles::relayout() {
    const VideoGridLayout next = videoGridLayout(count(), areaWidth_, areaHeight_, spacing());
    if (next == layout_) return;
    layout_ = next;
    emit layoutChanged();
}

void CallVideoTiles::setParticipants(const std::vector<CallParticipant>& participants) {
    // Holds pointers into the caller's vector, valid only during this call. When an identity
    // repeats, its first entry wins.
    std::vector<const CallParticipant*> wanted;
    for (const CallParticipant& p : participants) {
        const bool seen = std::any_of(wanted.begin(), wanted.end(),
                                      [&](const CallParticipant* w) { return w->identity == p.identity; });
        if (!p.identity.isEmpty() && !seen) wanted.push_back(&p);
    }
    const int before = count();
    // Those who left go first, each row alone.
    for (int i = count() - 1; i >= 0; --i) {
        // Going backwards keeps the lower indexes right after an erase. The reference points into
        // the row and must not be used once that row is erased.
        const QString& identity = rows_[std::size_t(i)].identity;
        if (std::none_of(wanted.begin(), wanted.end(),
                         [&](const CallParticipant* w) { return w->identity == identity; })) {
            beginRemoveRows({}, i, i);
            rows_.erase(rows_.begin() + i);
            endRemoveRows();
        }
    }
    // Then, in the room's order: a row that stays moves to its place, a newcomer is inserted there.
    for (int at = 0; at < int(wanted.size()); ++at) {
        const CallParticipant& p = *wanted[std::size_t(at)];
        // Rows before this position are already final and identities are unique, so the search
        // starts here.
        auto found =
            std::find_if(rows_.begin() + at, rows_.end(), [&](const Row& r) { return r.identity == p.identity; });
        if (found == rows_.end()) {
            beginInsertRows({}, at, at);
            rows_.insert(rows_.begin() + at, Row{p.identity, nameOf_(p.identity), p.cameraOn});
            endInsertRows();
            continue;
        }
        const int from = int(found - rows_.begin());
        if (from != at) {
            // The row always moves up, so the destination is simply its final index. With rows A,
            // B, C and the wanted order C, A, B, C moves from 2 to 0 and the others already fit.
            beginMoveRows({}, from, from, {}, at);
            // Taken out before the erase, which invalidates the iterator.
            Row row = std::move(*found);
            rows_.erase(found);
            rows_.insert(rows_.begin() + at, std::move(row));
            endMoveRows();
        }
        Row& row = rows_[std::size_t(at)];
        if (row.cameraOn != p.cameraOn) {
            row.cameraOn = p.cameraOn;
            emit dataChanged(index(at), index(at), {CameraOnRole});
        }
    }
    // One leaving while another joins keeps the count, and with it the layout, so neither signal
    // is needed.
    if (count() != before) {
        emit countChanged();
        relayout();
    }
}

void CallVideoTiles::rename() {
    for (int i = 0; i < count(); ++i) {
        Row& row = rows_[std::size_t(i)];
        QString name = nameOf_(row.identity);
        if (name == row.name) continue;
        row.name = std::move(name);
        // Both roles are reported because data() answers both with the name.
        emit dataChanged(index(i), index(i), {NameRole, Qt::DisplayRole});
    }
}

}  // namespace orvel::calls
