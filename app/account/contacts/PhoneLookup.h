#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace orvel::data {
class ApiClient;
}

namespace orvel::account {

struct PhoneLookupResult {
    QString name;  // empty when the server gives none
    QString userId;
    QString username;  // empty when none
    friend bool operator==(const PhoneLookupResult&, const PhoneLookupResult&) = default;
};

// A phone number for the lookup: "+" and 8 to 15 digits (first not 0) as typed, or a Russian number
// (11 digits from 8 or 7, or 10 from 9) as "+7" and ten digits; anything else none.
std::optional<QString> normalizeLookupPhone(const QString& text);

// POST /id/v1/contacts/lookup; none when the number is not on the service (404). The answer's user id
// must be a string that may become a contact id, otherwise the call fails as a bad response.
QCoro::Task<std::optional<PhoneLookupResult>> lookupContactByPhone(data::ApiClient& client, QString phone,
                                                                   QString language);

}  // namespace orvel::account
