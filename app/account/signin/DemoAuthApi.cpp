/*
 * Answers the sign-in calls from built-in values, so the code typed decides how a sign-in ends.
 * The phone number, challenge id and passed tokens do not affect which answer is chosen; only the
 * two counters make repeated calls differ.
 */
#include "account/signin/DemoAuthApi.h"

#include <QRegularExpression>

#include "account/signin/SignInTexts.h"
#include "data/net/ApiException.h"

namespace orvel::account {
namespace {

Session demoSession(bool isNew) {
    Session session;
    session.accessToken = QLatin1String(DemoAuthApi::accessToken);
    session.refreshToken = QLatin1String(DemoAuthApi::refreshToken);
    session.isNew = isNew;
    return session;
}

}  // namespace

DemoAuthApi::DemoAuthApi(data::LanguageSource language) : language_(std::move(language)) {}

QCoro::Task<PhoneStart> DemoAuthApi::startPhone(QString, bool sms) {
    // Counted before use, so the ids run demo-challenge-1, demo-challenge-2, and a resend gets a
    // new one too.
    ++starts_;
    co_return PhoneStart{sms ? QStringLiteral("sms") : QStringLiteral("call"),
                         QLatin1String(challengePrefix) + QString::number(starts_), 4};
}

QCoro::Task<SignInOutcome> DemoAuthApi::verifyPhone(QString, QString code) {
    // Anchored so that the whole code must match: "12345" is refused although it contains four
    // digits.
    static const QRegularExpression fourDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
    if (!fourDigits.match(code).hasMatch())
        throw data::ApiException(400, QStringLiteral("bad_code"), pickText(signin_text::demoBadCode, language_()));
    if (code == QLatin1String("0582")) co_return WaitlistTicket{QLatin1String(waitlistToken), 128, 20, false};
    // With 0582 handled above, 0927 signs in as a new user and any other four digits, such as
    // 1234, as an existing one.
    co_return demoSession(code == QLatin1String("0927"));
}

QCoro::Task<WaitlistTicket> DemoAuthApi::waitlistStatus(QString token) {
    // Counts the calls on this object, not per token: the first answer has 96 and 15, later ones
    // have zeros and true, whatever token is asked about.
    ++statusCalls_;
    if (statusCalls_ == 1) co_return WaitlistTicket{token, 96, 15, false};
    co_return WaitlistTicket{token, 0, 0, true};
}

QCoro::Task<Session> DemoAuthApi::claimWaitlist(QString) { co_return demoSession(true); }

QCoro::Task<Session> DemoAuthApi::refresh(QString) { co_return demoSession(false); }

}  // namespace orvel::account
