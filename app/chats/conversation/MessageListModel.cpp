/*
 * Turns each new message list into row insertions, removals and updates, so a view need not
 * rebuild for every change. setMessages lines the old list up with the new one, announces the
 * change at the oldest end, then the one at the newest, and falls back to a reset when the lists
 * do not line up. Every replacement of the rows passes through assignRows, which also discards the
 * cached row facts. data answers from the message alone where it can and otherwise from those
 * facts, which depend on neighbours and inputs.
 */
#include "chats/conversation/MessageListModel.h"

#include <optional>

#include "chats/bubble/BubbleRules.h"
#include "chats/conversation/MessageTextRules.h"
#include "chats/payload/AttachmentVariant.h"
#include "core/text/Formatters.h"

namespace orvel::chats {

namespace {

using Messages = std::vector<data::ChatMessage>;

int indexOfId(const Messages& messages, const QString& id) {
    for (size_t i = 0; i < messages.size(); ++i)
        if (messages[i].id == id) return int(i);
    return -1;
}

// How the new list holds the old one: `kept` old messages from `dropped` on stand at `prepended`
// in the new list, and `appended` newer ones follow them.
struct Overlap {
    int dropped = 0;
    int prepended = 0;
    int kept = 0;
    int appended = 0;
};

// Looks for the old front in the new list, then for the new front in the old one, so `dropped` and
// `prepended` are never both non-zero. With old [a,b,c] and new [b,c,d], a is gone and b stood at
// 1: dropped 1, kept 2, appended 1.
std::optional<Overlap> overlapOf(const Messages& old, const Messages& next) {
    Overlap o;
    if (old.empty()) {
        o.appended = int(next.size());
        return o;
    }
    if (next.empty()) return std::nullopt;
    if (const int at = indexOfId(next, old.front().id); at >= 0) {
        o.prepended = at;
    } else if (const int from = indexOfId(old, next.front().id); from >= 0) {
        o.dropped = from;
    } else {
        return std::nullopt;
    }
    o.kept = int(old.size()) - o.dropped;
    // Catches a removed newest message: old [a,b,c] against new [a,b] would keep 3 in a list of 2.
    // It also keeps the loop below inside `next`.
    if (o.prepended + o.kept > int(next.size())) return std::nullopt;
    for (int k = 0; k < o.kept; ++k)
        if (old[size_t(o.dropped + k)].id != next[size_t(o.prepended + k)].id) return std::nullopt;
    o.appended = int(next.size()) - o.prepended - o.kept;
    return o;
}

}  // namespace

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent) {}

void MessageListModel::reset(std::shared_ptr<const Messages> messages, MessageRows::Inputs inputs) {
    beginResetModel();
    assignRows(MessageRows(std::move(messages), std::move(inputs)));
    endResetModel();
    // Sent even when the count is unchanged, because unreadRow notifies through the same signal.
    emit countChanged();
}

void MessageListModel::setMessages(std::shared_ptr<const Messages> messages, MessageRows::Inputs inputs) {
    // Holds the old list alive: assignRows replaces the pointer in rows_, and the old messages are
    // still compared further down.
    const std::shared_ptr<const Messages> old = rows_.messages();
    const bool inputsChanged = !(inputs == rows_.inputs());
    const std::optional<Overlap> o = old && messages ? overlapOf(*old, *messages) : std::nullopt;
    if (!o) {
        reset(std::move(messages), std::move(inputs));
        return;
    }
    const int before = int(old->size());
    const int after = int(messages->size());
    // Both positions are read before the rows change. The unread one stays an index into the old
    // list; the first own one is already shifted to its place in the new list.
    const int oldUnreadIndex = rows_.unreadRow() < 0 ? -1 : before - 1 - rows_.unreadRow();
    const qsizetype oldFirstOwn = rows_.firstOwnIndex() < 0 ? -1 : rows_.firstOwnIndex() - o->dropped + o->prepended;

    // The oldest end first (the top rows), then the newest end (row 0 up).
    const int topSize = o->prepended + o->kept;
    std::shared_ptr<const Messages> top = messages;
    // The row count must match each announced change when it ends, so if both ends change, the
    // first step needs a list without the appended messages. For old [a,b,c] and new [b,c,d] that
    // is [b,c]. When one end changes, nothing is copied.
    if (o->appended > 0 && (o->dropped > 0 || o->prepended > 0))
        top = std::make_shared<const Messages>(messages->begin(), messages->begin() + topSize);
    if (o->dropped > 0) {
        // The oldest messages have the highest rows: of 5 messages with 2 dropped, rows 3 to 4 go.
        beginRemoveRows({}, o->kept, before - 1);
        assignRows(MessageRows(top, inputs));
        endRemoveRows();
    } else if (o->prepended > 0) {
        beginInsertRows({}, before, before + o->prepended - 1);
        assignRows(MessageRows(top, inputs));
        endInsertRows();
    }
    if (o->appended > 0) beginInsertRows({}, 0, o->appended - 1);
    // Runs even with nothing appended, so edited messages and new inputs take effect when no row
    // moved.
    assignRows(MessageRows(messages, std::move(inputs)));
    if (o->appended > 0) endInsertRows();

    auto rowOfIndex = [after](int i) { return after - 1 - i; };
    if (inputsChanged) {
        if (after > 0) emit dataChanged(index(0), index(after - 1));
    } else {
        for (int k = 0; k < o->kept; ++k)
            if (!((*old)[size_t(o->dropped + k)] == (*messages)[size_t(o->prepended + k)]))
                touch(rowOfIndex(o->prepended + k));
        // Rows next to the ends read their neighbours (day headers, runs).
        if (o->dropped > 0) touch(rowOfIndex(0));
        if (o->prepended > 0) touch(rowOfIndex(o->prepended));
        // The formerly newest message now sits at row `appended` and may no longer end its run.
        // After an empty old list that row equals the count, and touch ignores it.
        if (o->appended > 0) touch(o->appended);
        if (oldUnreadIndex >= o->dropped) touch(rowOfIndex(oldUnreadIndex - o->dropped + o->prepended));
        touch(rows_.unreadRow());
        // Which rows come before the first own message depends on this one position, so a shift
        // can affect many rows, but only in this role.
        if (oldFirstOwn != rows_.firstOwnIndex() && after > 0)
            emit dataChanged(index(0), index(after - 1), {FirstMessageRole});
    }
    if (after != before) emit countChanged();
    // The user's own new message is brought into view wherever the list stood.
    for (int i = after - o->appended; i < after; ++i)
        if ((*messages)[size_t(i)].authorId == rows_.inputs().ownUserId) {
            // One signal covers several own messages; the reset path has returned earlier and
            // sends none.
            emit ownMessageAdded();
            break;
        }
}

void MessageListModel::setOlder(bool hasOlder, std::function<void()> loadOlder) {
    loadOlder_ = std::move(loadOlder);
    // Cleared before the early return, so the next page can be requested even when hasOlder stays
    // true.
    olderAsked_ = false;
    if (hasOlder == hasOlder_) return;
    hasOlder_ = hasOlder;
    emit olderChanged();
}

void MessageListModel::loadOlder() {
    if (!hasOlder_ || olderAsked_ || !loadOlder_) return;
    // Set before the call, so a repeated request made while the loader runs returns at once.
    olderAsked_ = true;
    loadOlder_();
}

void MessageListModel::assignRows(MessageRows rows) {
    rows_ = std::move(rows);
    shownRow_ = -1;
}

// The reference points at the single cached row, so asking for a different row overwrites what it
// shows.
const MessageRows::Row& MessageListModel::rowAt(int row) const {
    if (row != shownRow_) {
        shownRowFacts_ = rows_.row(row);
        shownRow_ = row;
    }
    return shownRowFacts_;
}

void MessageListModel::touch(int row) {
    if (row >= 0 && row < count()) emit dataChanged(index(row), index(row));
}

void MessageListModel::setNow(const QDateTime& now) {
    // The first call counts as a new day because now_ starts invalid. Later, 23:50 to 00:10
    // refreshes the headers and 10:00 to 11:00 does not.
    const bool dayChanged = !now_.isValid() || !isSameLocalDay(now_, now);
    now_ = now;
    if (dayChanged && count() > 0) emit dataChanged(index(0), index(count() - 1), {DayHeaderRole});
}

void MessageListModel::retranslate() {
    // The cached facts can hold the translated participant label, so they must be worked out
    // again.
    shownRow_ = -1;
    if (count() > 0) emit dataChanged(index(0), index(count() - 1));
}

void MessageListModel::setScamCheck(bool on) {
    if (on == scamCheck_) return;
    scamCheck_ = on;
    if (count() > 0) emit dataChanged(index(0), index(count() - 1), {ScamCheckRole});
}

void MessageListModel::setThemeKind(design::OrvelThemeKind kind) {
    if (kind == themeKind_) return;
    themeKind_ = kind;
    if (count() > 0) emit dataChanged(index(0), index(count() - 1), {AuthorColorRole});
}

// The pointer leads into the shared list, so it should not be kept across a setMessages call.
const data::ChatMessage* MessageListModel::messageAt(int row) const {
    return row >= 0 && row < count() ? &rows_.messageAtRow(row) : nullptr;
}

int MessageListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    const int r = index.row();
    if (!index.isValid() || r < 0 || r >= count()) return {};
    const data::ChatMessage& m = rows_.messageAtRow(r);
    // These roles need only the message, so they are answered before the row facts are worked out.
    switch (role) {
        case MessageIdRole:
            return m.id;
        case AuthorIdRole:
            return m.authorId;
        case BodyRole:
            return m.body;
        case TimeRole:
            return formatClockTime(m.sentAt.toQDateTime());
        case HasAttachmentRole:
            return m.attachment.has_value();
        case AttachmentNameRole:
            return m.attachment ? m.attachment->name : QString();
        case AttachmentKindRole:
            return m.attachment ? m.attachment->kind : QString();
        case AttachmentRole:
            return m.attachment ? attachmentToVariant(*m.attachment) : QVariantMap();
        case ShowsBubbleRole:
            return !m.attachment || !m.body.isEmpty();
        default:
            break;
    }
    const MessageRows::Row& row = rowAt(r);
    switch (role) {
        case MineRole:
            return row.mine;
        case TickRole:
            return int(bubbleTickFor(m.status, row.mine));
        case NewDayRole:
            return row.newDay;
        case DayHeaderRole:
            return row.newDay ? formatDayHeader(m.sentAt.toQDateTime(), now_) : QString();
        case UnreadDividerRole:
            return row.unreadDivider;
        case FirstOfRunRole:
            return row.firstOfRun;
        case LastOfRunRole:
            return row.lastOfRun;
        case TopGapRole:
            return row.firstOfRun && !m.attachment ? 8 : 2;
        case AuthorNameRole:
            return row.firstOfRun ? row.authorName.value_or(QString()) : QString();
        case AuthorColorRole:
            return row.authorName ? authorColorOf(m.authorId, themeKind_) : QColor();
        case AvatarNameRole:
            return row.authorName.value_or(QString());
        case ForeignRole:
            return !row.mine && !m.body.isEmpty() && looksForeignText(m.body);
        case ScamCheckRole:
            return scamCheck_ && !row.mine && !m.body.isEmpty();
        case FirstMessageRole:
            return row.firstMessage;
        case InContactsRole:
            return row.sender.has_value();
        case VerifiedSenderRole:
            return row.sender && row.sender->verified;
        case SenderNameRole:
            return row.sender ? row.sender->name : QString();
        default:
            return {};
    }
}

// Delegates reach roles by these names, so a new Role needs an entry here too.
QHash<int, QByteArray> MessageListModel::roleNames() const {
    return {{MessageIdRole, "messageId"},
            {AuthorIdRole, "authorId"},
            {BodyRole, "body"},
            {TimeRole, "time"},
            {MineRole, "mine"},
            {TickRole, "tick"},
            {NewDayRole, "newDay"},
            {DayHeaderRole, "dayHeader"},
            {UnreadDividerRole, "unreadDivider"},
            {FirstOfRunRole, "firstOfRun"},
            {LastOfRunRole, "lastOfRun"},
            {TopGapRole, "topGap"},
            {AuthorNameRole, "authorName"},
            {AuthorColorRole, "authorColor"},
            {AvatarNameRole, "avatarName"},
            {HasAttachmentRole, "hasAttachment"},
            {AttachmentNameRole, "attachmentName"},
            {AttachmentKindRole, "attachmentKind"},
            {AttachmentRole, "attachment"},
            {ShowsBubbleRole, "showsBubble"},
            {ForeignRole, "foreign"},
            {ScamCheckRole, "scamCheck"},
            {FirstMessageRole, "firstMessage"},
            {InContactsRole, "inContacts"},
            {VerifiedSenderRole, "verifiedSender"},
            {SenderNameRole, "senderName"}};
}

}  // namespace orvel::chats
