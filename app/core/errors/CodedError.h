#pragma once

#include <QString>
#include <stdexcept>

namespace orvel {

// A failure named by a short text code, with a message that may be empty. Prints as
// "<Type>(code)" or "<Type>(code: message)"; screens word the code, never the message.
class CodedError : public std::runtime_error {
public:
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    QString toString() const { return QString::fromUtf8(what()); }

protected:
    CodedError(const char* typeName, QString code, QString message);

private:
    QString code_;
    QString message_;
};

}  // namespace orvel
