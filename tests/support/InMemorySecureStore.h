#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

#include "core/storage/SecureStore.h"

namespace orvel::test {

// A secure store in memory that can be told to fail.
class InMemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Keys whose reads (or writes) raise SecureStoreError.
    QSet<QString> failingReads;
    QSet<QString> failingWrites;
    bool failAll = false;
    QHash<QString, QString> entries;
    QStringList writeLog;  // "write:<key>" / "remove:<key>", in order
};

}  // namespace orvel::test
