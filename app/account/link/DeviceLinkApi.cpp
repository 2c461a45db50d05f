/*
 * Builds the URL for the QR code and converts the link code between its shown and typed forms. For
 * eight digits normalizeLinkCode() undoes formatLinkCode().
 */
#include "account/link/DeviceLinkApi.h"

#include <QRegularExpression>

#include "core/navigation/RouteArgs.h"

namespace orvel::account {

QString linkUrlOf(const LinkTicket& ticket) { return makersWebOrigin() + QStringLiteral("/link#") + ticket.linkToken; }

std::optional<QString> encodableLinkUrl(const LinkTicket& ticket) {
    const QString url = linkUrlOf(ticket);
    const std::optional<QString> token = linkTokenFromUri(url);
    // The URL is parsed back and the tokens compared, so a token that parsing rejects or alters
    // yields no URL.
    if (!token || *token != ticket.linkToken) return std::nullopt;
    return url;
}

QString formatLinkCode(const QString& code) {
    if (code.size() != 8) return code;
    return code.left(4) + QLatin1Char(' ') + code.right(4);
}

std::optional<QString> normalizeLinkCode(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[\\s-]"));
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    QString code = text;
    code.remove(separators);
    // Tested after the separators are removed: "1234-5678" passes as "12345678", while seven
    // digits or a letter give none.
    if (!eightDigits.match(code).hasMatch()) return std::nullopt;
    return code;
}

}  // namespace orvel::account
