#pragma once

#include <QString>
#include <stdexcept>

namespace orvel::calls {

// A calls-service answer with a status of 300 or more, or a body that is not a UTF-8 JSON object.
class CallsApiException : public std::runtime_error {
public:
    CallsApiException(int statusCode, QString message)
        : std::runtime_error(QStringLiteral("CallsApiException(%1, %2)").arg(statusCode).arg(message).toStdString()),
          statusCode_(statusCode),
          message_(std::move(message)) {}
    int statusCode() const { return statusCode_; }
    const QString& message() const { return message_; }
    // "CallsApiException(<status>, <message>)".
    QString toString() const { return QString::fromUtf8(what()); }

private:
    int statusCode_;
    QString message_;
};

}  // namespace orvel::calls
