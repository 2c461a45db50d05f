#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>

namespace orvel {

// The device-link service as the device-link flow calls it. The live form talks to the identity
// service; the demo twin answers from memory.

// The tokens a linked device signs in with. The account area turns them into its session.
struct LinkSession {
    QString accessToken;
    QString refreshToken;
    std::optional<QString> userId;
    std::optional<QString> deviceId;
    bool isNew = false;
    friend bool operator==(const LinkSession&, const LinkSession&) = default;
};

struct LinkTicket {
    QString linkId;
    QString linkToken;
    QString code;  // 8 digits
    QString pollSecret;
    qint64 expiresInMs = 120000;
    friend bool operator==(const LinkTicket&, const LinkTicket&) = default;
};

struct LinkPending {
    friend bool operator==(const LinkPending&, const LinkPending&) = default;
};
struct LinkApproved {
    LinkSession session;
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
