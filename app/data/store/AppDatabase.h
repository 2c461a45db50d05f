#pragma once

#include <QString>
#include <memory>

#include "data/db/Database.h"
#include "data/store/RecordForms.h"
#include "data/store/Schema.h"

namespace orvel::data {

// The per-user database object: the four table descriptors, the index, and the database that
// runs statements on its own worker. Created at once; the file is opened on first use.
class AppDatabase {
public:
    explicit AppDatabase(DatabaseOptions options);
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    const ChatsTable chats{this};
    const MessagesTable messages{this};
    const OutboxTable outbox{this};
    const ContactsTable contacts{this};
    const IndexDesc& messagesByChat() const { return schema::messagesByChat(); }
    static constexpr int schemaVersion = schema::kVersion;

    const QString& path() const { return database_.path(); }
    bool isClosed() const { return database_.isClosed(); }
    Database& sql() { return database_; }

    template <class F>
    auto run(F fn) {
        return database_.run(std::move(fn));
    }
    template <class F>
    auto transaction(F fn) {
        return database_.transaction(std::move(fn));
    }
    template <class T>
    WatchHandle watch(QSet<QString> tables, std::function<T(DbSession&)> query, std::function<void(const T&)> onData,
                      std::function<void(std::exception_ptr)> onError = {}, std::function<void()> onDone = {}) {
        return database_.watch<T>(std::move(tables), std::move(query), std::move(onData), std::move(onError),
                                  std::move(onDone));
    }
    // Watched queries end first, then the connection.
    QCoro::Task<> close() { return database_.close(); }

private:
    Database database_;
};

// Typed statements over the descriptors, for use inside run() and transaction() bodies.

template <class Table>
std::vector<typename Table::Row> selectRows(DbSession& s, const Table& table, const Select& select = {}) {
    return rowsFrom<typename Table::Row>(s.select(table, select));
}

// Each write fails with DataError, before any statement, when the companion fails checkForWrite.
template <class Table>
qint64 insertRow(DbSession& s, const Table& table, const typename Table::Companion& values) {
    return s.insert(table, presentColumns(values));
}

// False, writing nothing, when a row with the same key is stored already.
template <class Table>
bool insertRowIfAbsent(DbSession& s, const Table& table, const typename Table::Companion& values) {
    return s.insertIfAbsent(table, presentColumns(values));
}

template <class Table>
qint64 updateRows(DbSession& s, const Table& table, const typename Table::Companion& values, const Condition& where) {
    return s.update(table, presentColumns(values), where);
}

template <class Table>
bool upsertRow(DbSession& s, const Table& table, const typename Table::Companion& values,
               const std::optional<typename Table::Companion>& onConflict = std::nullopt) {
    std::optional<ColumnValues> update;
    if (onConflict) update = presentColumns(*onConflict);
    return s.upsert(table, presentColumns(values), update);
}

}  // namespace orvel::data
