/*
 * Declares three asynchronous interfaces and the plain value types they exchange. Results of one
 * call supply the arguments of the next: a phone challenge leads to a session or a waitlist
 * ticket, and a link ticket is handed back for polling. Every service call returns a coroutine
 * task, so its result is there only once the task has been awaited. Arguments are taken by value,
 * which lets a coroutine keep them across a suspension after the caller's own variables are gone.
 */
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace orvel {

// The account services as the sign-in, profile, device and device-link flows call them. The live
// forms talk to the identity service; the demo twins answer from memory.

struct Session {
    QString accessToken;
    QString refreshToken;
    // An absent id stays distinct from an empty one, and the equality below compares both ids
    // along with the tokens.
    std::optional<QString> userId;
    std::optional<QString> deviceId;
    bool isNew = false;
    friend bool operator==(const Session&, const Session&) = default;
};

struct WaitlistTicket {
    QString waitlistToken;
    int position = 0;
    int etaHours = 0;
    bool ready = false;
    friend bool operator==(const WaitlistTicket&, const WaitlistTicket&) = default;
};

// The answer of a started phone sign-in.
struct PhoneChallenge {
    QString channel;  // "call" or "sms"
    QString challengeId;
    int codeLength = 4;
    friend bool operator==(const PhoneChallenge&, const PhoneChallenge&) = default;
};

using SignInOutcome = std::variant<Session, WaitlistTicket>;

// startPhone comes first, as its challengeId goes into verifyPhone. The caller must handle both
// outcomes of that call: a Session ends the sign-in, while a WaitlistTicket carries the token for
// waitlistStatus and claimWaitlist, the latter yielding the Session.
class AuthApi {
public:
    virtual ~AuthApi() = default;
    virtual QCoro::Task<PhoneChallenge> startPhone(QString phone, bool sms) = 0;
    virtual QCoro::Task<SignInOutcome> verifyPhone(QString challengeId, QString code) = 0;
    virtual QCoro::Task<WaitlistTicket> waitlistStatus(QString waitlistToken) = 0;
    virtual QCoro::Task<Session> claimWaitlist(QString waitlistToken) = 0;
    virtual QCoro::Task<Session> refresh(QString refreshToken) = 0;
};

struct AccountProfile {
    QString name;
    QString phone;
    QString userId;
    std::optional<QString> username;
    friend bool operator==(const AccountProfile&, const AccountProfile&) = default;
};

struct LinkedDevice {
    QString deviceId;
    QString platform;
    QString name;
    bool primary = false;
    std::optional<QDateTime> lastSeen;
    friend bool operator==(const LinkedDevice&, const LinkedDevice&) = default;
};

struct SentInvite {
    std::optional<QDateTime> createdAt;
    QString phoneMasked;
    bool used = false;
    friend bool operator==(const SentInvite&, const SentInvite&) = default;
};

struct InviteSummary {
    std::vector<SentInvite> invites;
    int left = 0;
    int total = 0;
};

class AccountApi {
public:
    virtual ~AccountApi() = default;
    virtual QCoro::Task<AccountProfile> me() = 0;
    virtual QCoro::Task<> updateName(QString name) = 0;
    virtual QCoro::Task<std::vector<LinkedDevice>> listDevices() = 0;
    virtual QCoro::Task<> revokeDevice(QString deviceId) = 0;
    virtual QCoro::Task<InviteSummary> listInvites() = 0;
    // The invites left after this one.
    virtual QCoro::Task<int> sendInvite(QString phone) = 0;
};

struct LinkTicket {
    QString linkId;
    QString linkToken;
    QString code;  // 8 digits
    QString pollSecret;
    // Two minutes unless set (120000 / 1000 = 120 seconds). It is a duration, not a point in time,
    // so the holder must note when the ticket arrived.
    qint64 expiresInMs = 120000;
    friend bool operator==(const LinkTicket&, const LinkTicket&) = default;
};

// Carries no data: the type held by the variant is itself the answer. As the first alternative it
// is also what a default-constructed LinkPollResult holds.
struct LinkPending {
    friend bool operator==(const LinkPending&, const LinkPending&) = default;
};
struct LinkApproved {
    Session session;
    friend bool operator==(const LinkApproved&, const LinkApproved&) = default;
};
struct LinkFailed {
    QString message;
    friend bool operator==(const LinkFailed&, const LinkFailed&) = default;
};
using LinkPollResult = std::variant<LinkPending, LinkApproved, LinkFailed>;

struct LinkPreview {
    QString linkId;
    QString name;
    std::optional<QString> city;
    friend bool operator==(const LinkPreview&, const LinkPreview&) = default;
};

// Two sides share one link: the first calls startLink and repeats pollLink with the ticket, the
// other finds the link with previewLink and passes its linkId to answerLink.
class DeviceLinkApi {
public:
    virtual ~DeviceLinkApi() = default;
    virtual QCoro::Task<LinkTicket> startLink() = 0;
    virtual QCoro::Task<LinkPollResult> pollLink(LinkTicket ticket) = 0;
    // With a typed 8-digit code or the link token of a deep link (either may be absent).
    virtual QCoro::Task<LinkPreview> previewLink(std::optional<QString> code, std::optional<QString> linkToken) = 0;
    virtual QCoro::Task<> answerLink(QString linkId, bool approve) = 0;
};

}  // namespace orvel
