/*
 * Plain value records for the rows of four tables, which the templates in RecordForms.h fill,
 * print and hash without knowing their fields by name. Those templates pair entry i of members()
 * with column i of shape(), so a field must have the same place in both; swapping two fields of
 * one type would still compile and mix up their values. When a row is read, NULL or a missing
 * column gives nullopt in an optional field and throws DataError for the others.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <tuple>

#include "data/db/DbDateTime.h"
#include "data/db/Descriptors.h"
#include "data/store/ChatEnums.h"

namespace orvel::data {

// Row records: what a read returns, one per table, fields in column order. Values: built once,
// never changed. `members()` lists the fields in column order for the table-driven forms.

struct ChatRow {
    // Opens the text form made by toText and seeds hashOf.
    static constexpr const char* recordName = "ChatRow";
    static const TableShape& shape();

    QString id;
    QString title;
    ChatKind kind = ChatKind::personal;
    std::optional<QString> peerId;
    QString lastText;
    std::optional<QString> lastAuthor;
    // The column is nullable and has no default, so a chat inserted without it reads back as
    // nullopt, while an omitted unread reads back as 0.
    std::optional<DbDateTime> lastAt;
    qint64 unread = 0;
    bool muted = false;
    std::optional<QString> hint;

    static constexpr auto members() {
        return std::make_tuple(&ChatRow::id, &ChatRow::title, &ChatRow::kind, &ChatRow::peerId, &ChatRow::lastText,
                               &ChatRow::lastAuthor, &ChatRow::lastAt, &ChatRow::unread, &ChatRow::muted,
                               &ChatRow::hint);
    }
    friend bool operator==(const ChatRow&, const ChatRow&) = default;
};

struct MessageRow {
    static constexpr const char* recordName = "MessageRow";
    static const TableShape& shape();

    QString id;
    QString chatId;
    QString authorId;
    QString body;
    // The table keeps this time a second time, as milliseconds in sent_ms. That column is not a
    // field here, since the shape names it only inside the sent_at descriptor.
    DbDateTime sentAt;
    MessageStatus status = MessageStatus::pending;
    std::optional<QString> attachment;

    static constexpr auto members() {
        return std::make_tuple(&MessageRow::id, &MessageRow::chatId, &MessageRow::authorId, &MessageRow::body,
                               &MessageRow::sentAt, &MessageRow::status, &MessageRow::attachment);
    }
    friend bool operator==(const MessageRow&, const MessageRow&) = default;
};

struct OutboxRow {
    static constexpr const char* recordName = "OutboxRow";
    static const TableShape& shape();

    // Assigned by SQLite through AUTOINCREMENT, so the id of a deleted entry is not given out
    // again.
    qint64 id = 0;
    QString messageId;
    QString chatId;
    QByteArray payload;
    qint64 attempts = 0;
    DbDateTime nextAttemptAt;
    DbDateTime createdAt;
    std::optional<QString> lastError;

    static constexpr auto members() {
        return std::make_tuple(&OutboxRow::id, &OutboxRow::messageId, &OutboxRow::chatId, &OutboxRow::payload,
                               &OutboxRow::attempts, &OutboxRow::nextAttemptAt, &OutboxRow::createdAt,
                               &OutboxRow::lastError);
    }
    friend bool operator==(const OutboxRow&, const OutboxRow&) = default;
};

struct ContactRow {
    static constexpr const char* recordName = "ContactRow";
    static const TableShape& shape();

    QString id;
    QString name;
    std::optional<QString> handle;
    std::optional<QString> note;
    bool verified = false;
    bool online = false;

    static constexpr auto members() {
        return std::make_tuple(&ContactRow::id, &ContactRow::name, &ContactRow::handle, &ContactRow::note,
                               &ContactRow::verified, &ContactRow::online);
    }
    friend bool operator==(const ContactRow&, const ContactRow&) = default;
};

}  // namespace orvel::data
