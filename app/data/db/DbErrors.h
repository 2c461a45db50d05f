#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace orvel::data {

// A statement that SQLite refused (constraint, wrong key, I/O), with SQLite's result codes.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, int extendedCode, const QString& message)
        : std::runtime_error(message.toStdString()), code_(code), extendedCode_(extendedCode) {}
    int code() const { return code_; }
    int extendedCode() const { return extendedCode_; }

private:
    int code_;
    int extendedCode_;
};

// Data that cannot be written or read: a partial row that fails its checks, or a stored value
// that does not fit its column.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message, QStringList problems = {})
        : std::runtime_error(message.toStdString()), problems_(std::move(problems)) {}
    const QStringList& problems() const { return problems_; }

private:
    QStringList problems_;
};

// The database cannot serve the call: it is closed, unencrypted, or of a newer schema.
class DbStateError : public std::runtime_error {
public:
    explicit DbStateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace orvel::data
