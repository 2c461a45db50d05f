#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <tuple>
#include <type_traits>

#include "data/store/Rows.h"

namespace orvel::data {

// One column of a partial row: absent, or present with a value (which may be a null for a
// nullable column, T being std::optional then). In an insert an absent column takes its default;
// in an update it keeps its stored value.
template <class T>
class ColumnValue {
public:
    ColumnValue() = default;
    // Present: `c.title = QStringLiteral("x")`; for a nullable column `c.hint = std::nullopt` is a
    // present null.
    template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, ColumnValue> && std::is_constructible_v<T, U&&>)
        ColumnValue(U&& value)
        : value_(T(std::forward<U>(value))) {}  // NOLINT(google-explicit-constructor)
    static ColumnValue absent() { return {}; }

    bool present() const { return value_.has_value(); }
    const T& value() const { return *value_; }

    friend bool operator==(const ColumnValue&, const ColumnValue&) = default;

private:
    std::optional<T> value_;
};

// Companions: partial rows for inserts and updates, one ColumnValue per column in column order;
// the tables that keep SQLite's rowid carry it last. Nothing in the app sets `rowid` or the
// outbox `id`.

struct ChatsCompanion {
    static constexpr const char* recordName = "ChatsCompanion";
    static const TableShape& shape();

    ColumnValue<QString> id;
    ColumnValue<QString> title;
    ColumnValue<ChatKind> kind;
    ColumnValue<std::optional<QString>> peerId;
    ColumnValue<QString> lastText;
    ColumnValue<std::optional<QString>> lastAuthor;
    ColumnValue<std::optional<DbDateTime>> lastAt;
    ColumnValue<qint64> unread;
    ColumnValue<bool> muted;
    ColumnValue<std::optional<QString>> hint;
    ColumnValue<qint64> rowid;

    static constexpr auto members() {
        return std::make_tuple(&ChatsCompanion::id, &ChatsCompanion::title, &ChatsCompanion::kind,
                               &ChatsCompanion::peerId, &ChatsCompanion::lastText, &ChatsCompanion::lastAuthor,
                               &ChatsCompanion::lastAt, &ChatsCompanion::unread, &ChatsCompanion::muted,
                               &ChatsCompanion::hint, &ChatsCompanion::rowid);
    }
    friend bool operator==(const ChatsCompanion&, const ChatsCompanion&) = default;
};

struct MessagesCompanion {
    static constexpr const char* recordName = "MessagesCompanion";
    static const TableShape& shape();

    ColumnValue<QString> id;
    ColumnValue<QString> chatId;
    ColumnValue<QString> authorId;
    ColumnValue<QString> body;
    ColumnValue<DbDateTime> sentAt;
    ColumnValue<MessageStatus> status;
    ColumnValue<std::optional<QString>> attachment;
    ColumnValue<qint64> rowid;

    static constexpr auto members() {
        return std::make_tuple(&MessagesCompanion::id, &MessagesCompanion::chatId, &MessagesCompanion::authorId,
                               &MessagesCompanion::body, &MessagesCompanion::sentAt, &MessagesCompanion::status,
                               &MessagesCompanion::attachment, &MessagesCompanion::rowid);
    }
    friend bool operator==(const MessagesCompanion&, const MessagesCompanion&) = default;
};

struct OutboxCompanion {
    static constexpr const char* recordName = "OutboxCompanion";
    static const TableShape& shape();

    ColumnValue<qint64> id;
    ColumnValue<QString> messageId;
    ColumnValue<QString> chatId;
    ColumnValue<QByteArray> payload;
    ColumnValue<qint64> attempts;
    ColumnValue<DbDateTime> nextAttemptAt;
    ColumnValue<DbDateTime> createdAt;
    ColumnValue<std::optional<QString>> lastError;

    static constexpr auto members() {
        return std::make_tuple(&OutboxCompanion::id, &OutboxCompanion::messageId, &OutboxCompanion::chatId,
                               &OutboxCompanion::payload, &OutboxCompanion::attempts, &OutboxCompanion::nextAttemptAt,
                               &OutboxCompanion::createdAt, &OutboxCompanion::lastError);
    }
    friend bool operator==(const OutboxCompanion&, const OutboxCompanion&) = default;
};

struct ContactsCompanion {
    static constexpr const char* recordName = "ContactsCompanion";
    static const TableShape& shape();

    ColumnValue<QString> id;
    ColumnValue<QString> name;
    ColumnValue<std::optional<QString>> handle;
    ColumnValue<std::optional<QString>> note;
    ColumnValue<bool> verified;
    ColumnValue<bool> online;
    ColumnValue<qint64> rowid;

    static constexpr auto members() {
        return std::make_tuple(&ContactsCompanion::id, &ContactsCompanion::name, &ContactsCompanion::handle,
                               &ContactsCompanion::note, &ContactsCompanion::verified, &ContactsCompanion::online,
                               &ContactsCompanion::rowid);
    }
    friend bool operator==(const ContactsCompanion&, const ContactsCompanion&) = default;
};

// Insert forms: the required values present, everything else absent until the caller sets it.
ChatsCompanion chatsCompanionForInsert(QString id, QString title, ChatKind kind);
MessagesCompanion messagesCompanionForInsert(QString id, QString chatId, QString authorId, QString body,
                                             DbDateTime sentAt, MessageStatus status);
OutboxCompanion outboxCompanionForInsert(QString messageId, QString chatId, QByteArray payload,
                                         DbDateTime nextAttemptAt, DbDateTime createdAt);
ContactsCompanion contactsCompanionForInsert(QString id, QString name);

}  // namespace orvel::data
