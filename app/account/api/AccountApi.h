#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace orvel::account {

// One device of the account.
struct LinkedDevice {
    QString deviceId;
    QString platform;  // "windows", "web", "ios", ...
    QString name;
    bool primary = false;
    std::optional<QDateTime> lastSeen;
    friend bool operator==(const LinkedDevice&, const LinkedDevice&) = default;
};

// The signed-in user's profile.
struct AccountProfile {
    QString name;
    QString phone;
    QString userId;
    std::optional<QString> username;
    friend bool operator==(const AccountProfile&, const AccountProfile&) = default;
};

// One invite the user sent.
struct SentInvite {
    std::optional<QDateTime> createdAt;
    QString phoneMasked;
    bool used = false;
    friend bool operator==(const SentInvite&, const SentInvite&) = default;
};

struct InviteSummary {
    QList<SentInvite> invites;  // in server order
    int left = 0;
    int total = 0;
    friend bool operator==(const InviteSummary&, const InviteSummary&) = default;
};

// The identity service's account endpoints. The live form fails with the API client's ApiExceptions.
class AccountApi {
public:
    virtual ~AccountApi() = default;
    virtual QCoro::Task<AccountProfile> me() = 0;
    virtual QCoro::Task<> updateName(QString name) = 0;
    virtual QCoro::Task<QList<LinkedDevice>> listDevices() = 0;
    virtual QCoro::Task<> revokeDevice(QString deviceId) = 0;
    virtual QCoro::Task<InviteSummary> listInvites() = 0;
    // `phone` is already "+7" and ten digits; answers the invites left.
    virtual QCoro::Task<int> sendInvite(QString phone) = 0;
};

}  // namespace orvel::account
