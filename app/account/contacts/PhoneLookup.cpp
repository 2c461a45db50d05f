/*
 * Brings a typed phone number into one form and asks the server who has it. The dialog calls
 * normalizeLookupPhone first and sends only its result, since lookupContactByPhone does not check
 * the number itself.
 */
#include "account/contacts/PhoneLookup.h"

#include <QRegularExpression>

#include "account/JsonReaders.h"
#include "account/contacts/ContactBook.h"
#include "data/net/ApiClient.h"

namespace orvel::account {

using data::ApiClient;
using data::ApiException;
using data::badResponseException;
using data::Json;

std::optional<QString> normalizeLookupPhone(const QString& text) {
    static const QRegularExpression notDigitOrPlus(QStringLiteral("[^0-9+]"));
    static const QRegularExpression international(QStringLiteral("^[1-9][0-9]{7,14}$"));
    QString s = text;
    // Drops spaces, brackets and dashes: "8 (900) 000-00-00" becomes "89000000000", whose last ten
    // digits then give "+79000000000".
    s.remove(notDigitOrPlus);
    if (s.startsWith(QLatin1Char('+'))) {
        QString rest = s.mid(1);
        rest.remove(QLatin1Char('+'));
        if (!international.match(rest).hasMatch()) return std::nullopt;
        return QStringLiteral("+") + rest;
    }
    // A plus further in, as in "8+900", is dropped before the digits are counted.
    s.remove(QLatin1Char('+'));
    if (s.size() == 11 && (s.startsWith(QLatin1Char('8')) || s.startsWith(QLatin1Char('7'))))
        return QStringLiteral("+7") + s.right(10);
    if (s.size() == 10 && s.startsWith(QLatin1Char('9'))) return QStringLiteral("+7") + s;
    return std::nullopt;
}

QCoro::Task<std::optional<PhoneLookupResult>> lookupContactByPhone(ApiClient& client, QString phone, QString language) {
    Json body = Json::object();
    body["phone"] = phone.toStdString();
    const QString path = QStringLiteral("/id/v1/contacts/lookup");
    Json answer;
    try {
        answer = co_await client.apiPost(path, body);
    } catch (const ApiException& e) {
        // Only 404 means that nobody was found; other statuses reach the caller as exceptions.
        if (e.status() == 404) co_return std::nullopt;
        throw;
    }
    const Json* userId = jsonField(answer, "user_id");
    if (!userId || !userId->is_string()) throw badResponseException(language);
    PhoneLookupResult result;
    result.userId = QString::fromStdString(userId->get<std::string>());
    // The id will become a contact id, so an unacceptable one fails the whole answer.
    if (!isAcceptableUserId(result.userId)) throw badResponseException(language);
    result.name = strictString(answer, "name", language);
    result.username = strictString(answer, "username", language);
    co_return result;
}

}  // namespace orvel::account
