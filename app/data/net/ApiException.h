#pragma once

#include <QString>
#include <stdexcept>

namespace orvel::data {

// The failure record of every REST service: the HTTP status (0 without a response), a short code and a
// text for the user or the log. Its text form is "ApiException(<status>, <code>)".
class ApiException : public std::exception {
public:
    ApiException(int status, QString code, QString message);

    int status() const { return status_; }
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    QString toString() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    int status_;
    QString code_;
    QString message_;
    QByteArray what_;
};

namespace api_text {
// The Russian messages carried by transport failures in either language.
QString network();
QString timeout();
QString cancelled();
QString badFile();
QString serverError(const QString& languageCode);
QString badResponse(const QString& languageCode);
}  // namespace api_text

// The user text of an exception in the given language ("ru" or "en"); unknown codes give its message.
QString apiErrorText(const ApiException& error, const QString& languageCode);

// Raised by services when a 2xx answer lacks a field they need.
ApiException badResponseException(const QString& languageCode);

}  // namespace orvel::data
