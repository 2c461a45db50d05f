/*
 * Turns each sign-in operation into one request: the arguments become a JSON body or a header, the
 * client is awaited, and a parser makes a typed result of the answer. Verifying a code and
 * claiming a place first await the device description, so their request leaves only once the push
 * value is settled. Failures are not caught here and reach whoever awaits the task.
 */
#include "account/signin/LiveAuthApi.h"

#include "account/signin/SignInParsers.h"
#include "data/net/ApiClient.h"

namespace orvel::account {

using data::ApiClient;
using data::HttpHeaders;
using data::Json;
using data::LanguageSource;

LiveAuthApi::LiveAuthApi(std::shared_ptr<ApiClient> client, PushTokenGetter pushTokens, TimerFactory& timers,
                         LanguageSource language)
    : client_(std::move(client)), pushTokens_(std::move(pushTokens)), timers_(timers), language_(std::move(language)) {}

// The arguments are taken by value because the coroutine can outlive the call that started it;
// references could dangle after the first co_await.
QCoro::Task<PhoneStart> LiveAuthApi::startPhone(QString phone, bool sms) {
    Json body = Json::object();
    body["phone"] = phone.toStdString();
    body["channel_pref"] = sms ? "sms" : "call";
    body["locale"] = language_().toStdString();  // server texts (the call, the SMS) in the interface language
    const QString path = QStringLiteral("/id/v1/auth/phone/start");
    const Json answer = co_await client_->apiPost(path, body);
    // Asked again after the wait, so the parser gets the language in force now, which may differ
    // from the one sent in the body.
    co_return parsePhoneStart(answer, language_());
}

QCoro::Task<SignInOutcome> LiveAuthApi::verifyPhone(QString challengeId, QString code) {
    Json body = Json::object();
    body["challenge_id"] = challengeId.toStdString();
    body["code"] = code.toStdString();
    // Can take up to 3 s (kPushTokenWaitMs) before the request starts, but a slow or failing push
    // source does not stop the sign-in.
    body["device"] = co_await describeDevice(pushTokens_, timers_);
    const QString path = QStringLiteral("/id/v1/auth/phone/verify");
    const Json answer = co_await client_->apiPost(path, body);
    co_return parseVerifyOutcome(answer, language_());
}

QCoro::Task<WaitlistTicket> LiveAuthApi::waitlistStatus(QString waitlistToken) {
    // The token travels in a header, as this GET has no body.
    const HttpHeaders headers{{QByteArrayLiteral("X-Waitlist-Token"), waitlistToken.toUtf8()}};
    const QString path = QStringLiteral("/id/v1/waitlist/status");
    const Json answer = co_await client_->apiGet(path, headers);
    co_return parseWaitlistTicket(answer, waitlistToken);
}

QCoro::Task<Session> LiveAuthApi::claimWaitlist(QString waitlistToken) {
    Json body = Json::object();
    body["waitlist_token"] = waitlistToken.toStdString();
    body["device"] = co_await describeDevice(pushTokens_, timers_);
    const QString path = QStringLiteral("/id/v1/waitlist/claim");
    const Json answer = co_await client_->apiPost(path, body);
    co_return parseSession(answer, language_());
}

QCoro::Task<Session> LiveAuthApi::refresh(QString refreshToken) {
    // No device object here, unlike the calls that open a session from a code or a place in line.
    Json body = Json::object();
    body["refresh_token"] = refreshToken.toStdString();
    const QString path = QStringLiteral("/id/v1/auth/refresh");
    const Json answer = co_await client_->apiPost(path, body);
    co_return parseSession(answer, language_());
}

}  // namespace orvel::account
