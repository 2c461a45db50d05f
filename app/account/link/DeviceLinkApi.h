#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <variant>

#include "account/session/Session.h"

namespace orvel::account {

// The web origin whose "/link" page hands a link token to the app's route "/link"; set when the
// program is built (ORVEL_WEB_ORIGIN).
QString makersWebOrigin();

// A pending link that the computer shows as a QR code and an 8-digit code.
struct LinkTicket {
    QString linkId;
    QString linkToken;
    QString code;
    QString pollSecret;
    int expiresInSeconds = 120;
    friend bool operator==(const LinkTicket&, const LinkTicket&) = default;
};

struct LinkPending {
    friend bool operator==(const LinkPending&, const LinkPending&) = default;
};
struct LinkApproved {
    Session session;
    friend bool operator==(const LinkApproved&, const LinkApproved&) = default;
};
struct LinkFailed {
    QString message;  // ready to show
    friend bool operator==(const LinkFailed&, const LinkFailed&) = default;
};
using LinkPollResult = std::variant<LinkPending, LinkApproved, LinkFailed>;

// What the phone shows of the computer that asks to sign in.
struct LinkPreview {
    QString linkId;
    QString name;
    std::optional<QString> city;
    friend bool operator==(const LinkPreview&, const LinkPreview&) = default;
};

// The identity service's device-link endpoints. The live form fails with the API client's ApiExceptions.
class DeviceLinkApi {
public:
    virtual ~DeviceLinkApi() = default;
    virtual QCoro::Task<LinkTicket> startLink() = 0;
    virtual QCoro::Task<LinkPollResult> pollLink(LinkTicket ticket) = 0;
    // Either may be absent.
    virtual QCoro::Task<LinkPreview> previewLink(std::optional<QString> code, std::optional<QString> token) = 0;
    virtual QCoro::Task<> answerLink(QString linkId, bool approve) = 0;
};

// The QR code's content: the web origin, "/link#" and the token.
QString linkUrlOf(const LinkTicket& ticket);
// The link URL when its token passes the deep-link token check (so the phone can open it), else none.
std::optional<QString> encodableLinkUrl(const LinkTicket& ticket);
// "12345678" as "1234 5678"; any other code unchanged.
QString formatLinkCode(const QString& code);
// Blanks and dashes removed; exactly eight digits, else none.
std::optional<QString> normalizeLinkCode(const QString& text);

}  // namespace orvel::account
