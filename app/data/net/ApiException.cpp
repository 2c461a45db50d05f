/*
 * Builds the exception that carries a failed call's status, code and text, and turns its code into
 * a sentence for the user. Known codes get their text at display time, in the language asked for,
 * so there the stored message matters only for other codes. Language is a two-way choice: the
 * exact code "en" gives English and everything else gives Russian.
 */
#include "data/net/ApiException.h"

#include "data/net/Language.h"

namespace orvel::data {

// The parameters are moved from, so what_ is built by toString() from the members. This relies on
// what_ being declared after status_ and code_. A status of 0 with code "bad_response" gives
// "ApiException(0, bad_response)"; the message is left out.
ApiException::ApiException(int status, QString code, QString message)
    : status_(status), code_(std::move(code)), message_(std::move(message)), what_(toString().toUtf8()) {}

QString ApiException::toString() const { return QStringLiteral("ApiException(%1, %2)").arg(status_).arg(code_); }

namespace api_text {

QString network() { return QStringLiteral("Нет связи. Проверьте интернет."); }
QString timeout() { return QStringLiteral("Сервер не отвечает. Попробуйте ещё раз."); }
QString cancelled() { return QStringLiteral("Загрузка отменена."); }
QString badFile() { return QStringLiteral("Файл пришёл не целиком. Попробуйте ещё раз."); }

QString serverError(const QString& languageCode) {
    return isEnglish(languageCode) ? QStringLiteral("Server error. Please try again later.")
                                   : QStringLiteral("Ошибка сервера. Попробуйте позже.");
}

QString badResponse(const QString& languageCode) {
    return isEnglish(languageCode) ? QStringLiteral("The server sent an unexpected reply. Please try again.")
                                   : QStringLiteral("Сервер ответил непонятно. Попробуйте ещё раз.");
}

}  // namespace api_text

QString apiErrorText(const ApiException& error, const QString& languageCode) {
    const bool en = isEnglish(languageCode);
    const QString& code = error.code();
    if (code == QLatin1String("network"))
        return en ? QStringLiteral("No connection. Check your internet.") : api_text::network();
    if (code == QLatin1String("timeout"))
        return en ? QStringLiteral("The server isn't responding. Please try again.") : api_text::timeout();
    if (code == QLatin1String("cancelled")) return en ? QStringLiteral("Download cancelled.") : api_text::cancelled();
    if (code == QLatin1String("bad_response")) return api_text::badResponse(languageCode);
    if (code == QLatin1String("bad_file"))
        return en ? QStringLiteral("The file didn't arrive in full. Please try again.") : api_text::badFile();
    // Reached by codes not listed above; the message keeps the language it was made in.
    return error.message();
}

ApiException badResponseException(const QString& languageCode) {
    return ApiException(0, QStringLiteral("bad_response"), api_text::badResponse(languageCode));
}

}  // namespace orvel::data
