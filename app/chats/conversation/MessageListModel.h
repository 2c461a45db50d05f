#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

#include "chats/conversation/MessageRows.h"
#include "design/theme/ThemeKind.h"

namespace orvel::chats {

// The rows of the message list, newest first (row 0 sits at the bottom). Each row is worked out when
// the view asks for it, from the message and its two neighbours only, so the model keeps nothing per
// row beyond the shared message list, and the facts of the row last asked for: a view reads all the
// roles of one row in turn.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int unreadRow READ unreadRow NOTIFY countChanged)
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY olderChanged)
public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        AuthorIdRole,
        BodyRole,
        TimeRole,
        MineRole,
        TickRole,  // design::BubbleTick: none for incoming messages
        NewDayRole,
        DayHeaderRole,
        UnreadDividerRole,
        FirstOfRunRole,
        LastOfRunRole,
        TopGapRole,
        AuthorNameRole,  // "" when none is shown
        AuthorColorRole,
        AvatarNameRole,  // the author's name on every incoming row of a group chat, else ""
        HasAttachmentRole,
        AttachmentNameRole,
        AttachmentKindRole,
        AttachmentRole,  // the record's fields, for the attachment slot
        ShowsBubbleRole,
        ForeignRole,
        ScamCheckRole,  // the scam warning applies to this row
        FirstMessageRole,
        InContactsRole,
        VerifiedSenderRole,
        SenderNameRole,
    };

    explicit MessageListModel(QObject* parent = nullptr);

    // The messages oldest first. Where the new list holds the old one's messages in a run (newer
    // ones appended, older ones loaded before them or dropped from the oldest end), rows are
    // inserted and removed at the ends and changed ones updated in place; anything else resets.
    void setMessages(std::shared_ptr<const std::vector<data::ChatMessage>> messages, MessageRows::Inputs inputs);
    // Whether older messages can be loaded, and what loads them; asked for once until this is
    // set again.
    void setOlder(bool hasOlder, std::function<void()> loadOlder);
    void setNow(const QDateTime& now);
    void setScamCheck(bool on);
    void setThemeKind(design::OrvelThemeKind kind);
    // The interface language changed: every row is read again (days, times, labels).
    void retranslate();

    int count() const { return rows_.count(); }
    int unreadRow() const { return rows_.unreadRow(); }
    const MessageRows& rows() const { return rows_; }
    // The message of a row (for reply and retry).
    const data::ChatMessage* messageAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Older messages than the loaded ones exist.
    bool hasOlder() const { return hasOlder_; }
    // The view nears the oldest loaded row: loads the page above it, once until it is there.
    Q_INVOKABLE void loadOlder();

signals:
    void countChanged();
    void olderChanged();
    // A message of the user's own was appended.
    void ownMessageAdded();

private:
    void touch(int row);
    void assignRows(MessageRows rows);
    const MessageRows::Row& rowAt(int row) const;
    void reset(std::shared_ptr<const std::vector<data::ChatMessage>> messages, MessageRows::Inputs inputs);

    MessageRows rows_;
    mutable int shownRow_ = -1;
    mutable MessageRows::Row shownRowFacts_;
    bool hasOlder_ = false;
    bool olderAsked_ = false;
    std::function<void()> loadOlder_;
    QDateTime now_;
    bool scamCheck_ = false;
    design::OrvelThemeKind themeKind_ = design::OrvelThemeKind::day;
};

}  // namespace orvel::chats
