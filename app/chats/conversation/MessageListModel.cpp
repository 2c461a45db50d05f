#include "chats/conversation/MessageListModel.h"

#include "chats/bubble/BubbleRules.h"
#include "chats/conversation/MessageTextRules.h"
#include "chats/payload/AttachmentVariant.h"
#include "core/text/Formatters.h"

namespace orvel::chats {

namespace {

bool samePrefix(const std::vector<data::ChatMessage>& old, const std::vector<data::ChatMessage>& next) {
    if (next.size() < old.size()) return false;
    for (size_t i = 0; i < old.size(); ++i)
        if (old[i].id != next[i].id) return false;
    return true;
}

}  // namespace

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent) {}

void MessageListModel::setMessages(std::shared_ptr<const std::vector<data::ChatMessage>> messages,
                                   MessageRows::Inputs inputs) {
    const std::shared_ptr<const std::vector<data::ChatMessage>> old = rows_.messages();
    const bool inputsChanged = !(inputs == rows_.inputs());
    if (!old || !messages || !samePrefix(*old, *messages)) {
        beginResetModel();
        rows_ = MessageRows(std::move(messages), std::move(inputs));
        endResetModel();
        emit countChanged();
        return;
    }
    const int before = int(old->size());
    const int after = int(messages->size());
    const int added = after - before;
    const int oldUnreadIndex = rows_.unreadRow() < 0 ? -1 : before - 1 - rows_.unreadRow();
    if (added > 0) beginInsertRows({}, 0, added - 1);
    rows_ = MessageRows(messages, std::move(inputs));
    if (added > 0) endInsertRows();
    if (inputsChanged && after > 0) {
        emit dataChanged(index(0), index(after - 1));
    } else {
        for (int i = 0; i < before; ++i)
            if (!((*old)[size_t(i)] == (*messages)[size_t(i)])) touch(after - 1 - i);
        // The old newest message may no longer end its run; the unread divider may have moved.
        if (added > 0 && before > 0) touch(added);
        if (oldUnreadIndex >= 0) touch(after - 1 - oldUnreadIndex);
        touch(rows_.unreadRow());
    }
    if (added != 0) emit countChanged();
    // The user's own new message is brought into view wherever the list stood.
    for (int i = before; i < after; ++i)
        if ((*messages)[size_t(i)].authorId == rows_.inputs().ownUserId) {
            emit ownMessageAdded();
            break;
        }
}

void MessageListModel::touch(int row) {
    if (row >= 0 && row < count()) emit dataChanged(index(row), index(row));
}

void MessageListModel::setNow(const QDateTime& now) {
    const bool dayChanged = !now_.isValid() || !isSameLocalDay(now_, now);
    now_ = now;
    if (dayChanged && count() > 0) emit dataChanged(index(0), index(count() - 1), {DayHeaderRole});
}

void MessageListModel::retranslate() {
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

const data::ChatMessage* MessageListModel::messageAt(int row) const {
    return row >= 0 && row < count() ? &rows_.messageAtRow(row) : nullptr;
}

int MessageListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    const int r = index.row();
    if (!index.isValid() || r < 0 || r >= count()) return {};
    const data::ChatMessage& m = rows_.messageAtRow(r);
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
    const MessageRows::Row row = rows_.row(r);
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
