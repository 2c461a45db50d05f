#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "support/TestBackend.h"

namespace orvel::test {

// The identity service's side of a phone sign-in on the test backend, for real programs: phone
// start and verify (the code is the number's last four digits), token refresh, the profile and its
// name, phone lookup of other users, the device keys and the device registrations a signed-in program
// sends. Every sign-in is a new device of the number's user, known to the relay.
class PhoneAccounts {
public:
    explicit PhoneAccounts(TestBackend& backend);

    // The user of a request's bearer token, empty when it is no signed-in device's.
    QString userOf(const RecordedRequest& request) const;

private:
    struct Account {
        QString userId;
        QString phone;
        QString name;
        int devices = 0;
    };
    struct Device {
        QString userId;
        QString deviceId;
    };

    TestResponse start(const RecordedRequest& request);
    TestResponse verify(const RecordedRequest& request);
    TestResponse refresh(const RecordedRequest& request);
    TestResponse me(const RecordedRequest& request);
    TestResponse rename(const RecordedRequest& request);
    TestResponse lookup(const RecordedRequest& request);
    // The signed-in device of a request's bearer token, or none.
    const Device* caller(const RecordedRequest& request) const;
    TestResponse session(const QString& userId, bool isNew);

    TestBackend& backend_;
    QHash<QString, QString> challenges_;  // challenge id → phone
    QHash<QString, Account> accounts_;    // phone → account
    QHash<QString, Device> tokens_;       // access token → device
    QHash<QString, Device> refreshes_;    // refresh token → device
    int counter_ = 0;
};

}  // namespace orvel::test
