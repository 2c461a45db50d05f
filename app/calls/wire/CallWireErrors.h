#pragma once

#include <QString>
#include <stdexcept>

namespace orvel::calls {

// A payload or reply that is not what it claims to be ("not a call signal", "call kind: screen").
class CallFormatError : public std::runtime_error {
public:
    explicit CallFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A member of a reply or payload that is missing or has the wrong JSON type.
class CallTypeError : public std::runtime_error {
public:
    explicit CallTypeError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace orvel::calls
