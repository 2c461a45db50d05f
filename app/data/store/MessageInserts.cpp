/*
 * Stores complete message rows through one INSERT OR IGNORE statement, built from the table's
 * shape in the constructor and bound anew by insertIfAbsent for each row. The placeholders carry
 * no names, so the Position enum, the column array in insertText and the order of the marks have
 * to agree. A row that was really stored is noted in the session as an insert on the table.
 */
#include "data/store/MessageInserts.h"

#include <QStringList>
#include <array>

#include "data/db/DbErrors.h"
#include "data/store/AppDatabase.h"

namespace orvel::data {
namespace {

// The bound positions, in the order the statement names the columns.
enum Position { Id = 1, ChatId, AuthorId, Body, SentAt, Status, AttachmentText, SentMs };

// Built from the table's own shape; the connection keeps the statement prepared by its text.
QString insertText(const MessagesTable& messages) {
    const TableShape& shape = messages.shape();
    const std::array<QStringView, 7> columns{u"id",      u"chat_id", u"author_id", u"body",
                                             u"sent_at", u"status",  u"attachment"};
    QStringList names, marks;
    for (const QStringView column : columns) {
        // A column missing from the shape throws here, while the constructor runs, before a row is
        // bound.
        if (shape.indexOf(column) < 0)
            throw DataError(QStringLiteral("no column %1 in %2").arg(column.toString(), shape.name));
        names << quoted(column);
        marks << QStringLiteral("?");
    }
    // sent_ms has no entry in shape.columns; its name comes from the sent_at descriptor. Added
    // after the seven columns, it takes position 8, which is SentMs.
    const ColumnDesc& sentAt = shape.columns[size_t(shape.indexOf(u"sent_at"))];
    names << quoted(sentAt.instantColumn);
    marks << QStringLiteral("?");
    return QStringLiteral("INSERT OR IGNORE INTO ") + messages.quotedName() + QStringLiteral(" (") +
           names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')';
}

}  // namespace

MessageInserts::MessageInserts(DbSession& session, const AppDatabase& db)
    : session_(session),
      table_(db.messages.actualName()),
      insert_(session.connection().statement(insertText(db.messages))) {}

bool MessageInserts::insertIfAbsent(const Row& row) {
    insert_.bind(Id, row.id)
        .bind(ChatId, row.chatId)
        .bind(AuthorId, row.authorId)
        .bind(Body, row.body)
        .bind(SentAt, row.sentAt.toStoredText())
        .bind(Status, qint64(row.status))
        .bind(AttachmentText, row.attachment)
        .bind(SentMs, row.sentAt.millisSinceEpoch());
    // Zero changed rows means the insert was ignored, so no write is noted. OR IGNORE does not
    // cover foreign keys, which is why an unknown chat still throws.
    if (insert_.execute() == 0) return false;
    session_.noteWrite(table_, WriteKind::Insert);
    return true;
}

}  // namespace orvel::data
