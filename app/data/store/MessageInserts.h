#pragma once

#include <QString>
#include <optional>

#include "data/db/DbDateTime.h"
#include "data/db/DbSession.h"
#include "data/store/ChatEnums.h"

namespace orvel::data {

class AppDatabase;

// Whole message rows stored one after another inside one job, with one prepared statement and
// their values bound by position: what a run of many deliveries costs per row is SQLite's own
// work. Every field of a row is given, so the checks of a partial row have nothing to find. For
// the session it was made in.
class MessageInserts {
public:
    MessageInserts(DbSession& session, const AppDatabase& db);

    struct Row {
        const QString& id;
        const QString& chatId;
        const QString& authorId;
        const QString& body;
        const DbDateTime& sentAt;
        MessageStatus status;
        const std::optional<QString>& attachment;
    };
    // Stores the row unless a message with its id is stored already; answers whether it did.
    // Throws SqlError when its chat does not exist.
    bool insertIfAbsent(const Row& row);

private:
    DbSession& session_;
    const QString& table_;
    Connection::Statement insert_;
};

}  // namespace orvel::data
