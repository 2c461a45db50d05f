/*
 * Sends the account calls to the server through the main API client. The reading calls and
 * sendInvite pass the JSON answer to the parsers, while updateName and revokeDevice ignore the
 * answer and report success by returning normally. Failures of the client are not caught here and
 * reach the caller.
 */
#include "account/api/LiveAccountApi.h"

#include <stdexcept>

#include "account/api/AccountParsers.h"
#include "data/net/ApiClient.h"

namespace orvel::account {

using data::ApiClient;
using data::HttpHeaders;
using data::Json;
using data::LanguageSource;

LiveAccountApi::LiveAccountApi(std::shared_ptr<ApiClient> client, LanguageSource language)
    : client_(std::move(client)), language_(std::move(language)) {}

QCoro::Task<AccountProfile> LiveAccountApi::me() {
    const QString path = QStringLiteral("/id/v1/me");
    const Json answer = co_await client_->apiGet(path);
    // The language is asked for after the answer arrives, so a bad-response message uses the
    // language of that moment, not of the request.
    co_return parseAccountProfile(answer, language_());
}

QCoro::Task<> LiveAccountApi::updateName(QString name) {
    const QString path = QStringLiteral("/id/v1/me");
    const QByteArray method = QByteArrayLiteral("PATCH");
    const HttpHeaders none;
    Json body = Json::object();
    // toStdString gives UTF-8, the encoding the JSON library expects, so Cyrillic names are kept.
    body["name"] = name.toStdString();
    const std::optional<Json> payload = std::move(body);
    co_await client_->sendApiRequest(method, path, none, payload);
}

QCoro::Task<QList<LinkedDevice>> LiveAccountApi::listDevices() {
    const QString path = QStringLiteral("/id/v1/devices");
    const Json answer = co_await client_->apiGet(path);
    co_return parseDeviceList(answer, language_());
}

QCoro::Task<> LiveAccountApi::revokeDevice(QString deviceId) {
    // This must stay ahead of the path, because the id is appended without escaping. An id like
    // "3f2a-01" passes, while "a/b" is refused. As this is a coroutine, the exception appears when
    // the task is awaited, not at the call itself.
    if (!isDeviceIdPathSafe(deviceId)) throw std::invalid_argument("deviceId is not a device id");
    const QString path = QStringLiteral("/id/v1/devices/") + deviceId;
    const QByteArray method = QByteArrayLiteral("DELETE");
    co_await client_->apiSend(method, path);
}

QCoro::Task<InviteSummary> LiveAccountApi::listInvites() {
    const QString path = QStringLiteral("/id/v1/invites");
    const Json answer = co_await client_->apiGet(path);
    co_return parseInviteSummary(answer, language_());
}

QCoro::Task<int> LiveAccountApi::sendInvite(QString phone) {
    const QString path = QStringLiteral("/id/v1/invites");
    Json body = Json::object();
    body["phone"] = phone.toStdString();
    const std::optional<Json> payload = std::move(body);
    const Json answer = co_await client_->apiPost(path, payload);
    // The answer to the post itself carries the new count, so no second request is needed.
    co_return parseInvitesLeft(answer, language_());
}

}  // namespace orvel::account
