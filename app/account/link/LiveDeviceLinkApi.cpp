/*
 * Posts JSON to the server's device-link endpoints through the shared ApiClient and turns the
 * answers into typed results. startLink yields a ticket whose linkId and pollSecret pollLink sends
 * back, so the same ticket has to be carried between them. previewLink and answerLink serve the
 * approving side: the linkId from the preview is what answerLink takes. Required fields that are
 * missing throw, while a missing lifetime falls back to a default. Where a language is needed, it
 * is asked for after the request has finished, so a change made while waiting is picked up.
 */
#include "account/link/LiveDeviceLinkApi.h"

#include <cmath>
#include <limits>

#include "account/AccountText.h"
#include "account/JsonReaders.h"
#include "account/link/LinkTexts.h"
#include "account/signin/SignInParsers.h"
#include "core/text/PlatformName.h"
#include "data/net/ApiClient.h"

namespace orvel::account {

using data::ApiClient;
using data::ApiException;
using data::badResponseException;
using data::HttpHeaders;
using data::Json;
using data::LanguageSource;

namespace {

constexpr int kDefaultExpirySeconds = 120;
// A day is far beyond any link's life; a larger answer is clamped so the timer stays in range.
constexpr double kMaxExpirySeconds = 24 * 3600;

// Throws badResponseException when the key is absent or holds something other than a string. An
// empty string passes.
QString requiredString(const Json& body, const char* key, const QString& language) {
    const Json* value = jsonField(body, key);
    if (!value || !value->is_string()) throw badResponseException(language);
    return QString::fromStdString(value->get<std::string>());
}

// A missing or non-numeric lifetime gives 120; a negative or non-finite one gives 0. Fractions are
// cut, so 90.7 becomes 90, and 100000 becomes 86400. The clamp comes before the cast because
// converting a double outside int's range is undefined.
int expirySeconds(const Json& body) {
    const Json* value = jsonField(body, "expires_in");
    if (!value || !value->is_number()) return kDefaultExpirySeconds;
    const double seconds = value->get<double>();
    if (!std::isfinite(seconds) || seconds < 0) return 0;
    return static_cast<int>(std::min(seconds, kMaxExpirySeconds));
}

}  // namespace

LiveDeviceLinkApi::LiveDeviceLinkApi(std::shared_ptr<ApiClient> client, LanguageSource language)
    : client_(std::move(client)), language_(std::move(language)) {}

QCoro::Task<LinkTicket> LiveDeviceLinkApi::startLink() {
    Json device = Json::object();
    device["platform"] = platformId().toStdString();
    device["name"] = platformDeviceName().toStdString();
    device["push"] = Json::object();
    Json body = Json::object();
    body["device"] = device;
    const QString path = QStringLiteral("/id/v1/devices/link/start");
    const Json answer = co_await client_->apiPost(path, body);
    const QString language = language_();
    LinkTicket ticket;
    ticket.linkId = requiredString(answer, "link_id", language);
    ticket.linkToken = requiredString(answer, "link_token", language);
    ticket.code = requiredString(answer, "code", language);
    ticket.pollSecret = requiredString(answer, "poll_secret", language);
    ticket.expiresInSeconds = expirySeconds(answer);
    co_return ticket;
}

// The ticket is taken by value, so the coroutine keeps its own copy while suspended.
QCoro::Task<LinkPollResult> LiveDeviceLinkApi::pollLink(LinkTicket ticket) {
    Json body = Json::object();
    body["link_id"] = ticket.linkId.toStdString();
    const HttpHeaders headers{{QByteArrayLiteral("X-Link-Secret"), ticket.pollSecret.toUtf8()}};
    const QString path = QStringLiteral("/id/v1/devices/link/poll");
    Json answer;
    try {
        answer = co_await client_->apiPost(path, body, headers);
    } catch (const ApiException& e) {
        // Both statuses end this link, so they become a LinkFailed result. Other API errors are
        // rethrown for the caller to handle.
        if (e.status() == 410) co_return LinkFailed{pickText(link_text::timeRanOut, language_())};
        if (e.status() == 404) co_return LinkFailed{pickText(link_text::codeGone, language_())};
        throw;
    }
    const Json* status = jsonField(answer, "status");
    // Nothing but the exact string "pending" means keep polling. Any other answer, also one
    // without a status, goes to parseSession as an approval.
    if (status && status->is_string() && status->get<std::string>() == "pending") co_return LinkPending{};
    co_return LinkApproved{parseSession(answer, language_())};
}

QCoro::Task<LinkPreview> LiveDeviceLinkApi::previewLink(std::optional<QString> code, std::optional<QString> token) {
    Json body = Json::object();
    // An empty optional leaves its key out of the body altogether instead of sending null.
    if (token) body["link_token"] = token->toStdString();
    if (code) body["code"] = code->toStdString();
    const QString path = QStringLiteral("/id/v1/devices/link/preview");
    const Json answer = co_await client_->apiPost(path, body);
    const QString language = language_();
    LinkPreview preview;
    preview.linkId = requiredString(answer, "link_id", language);
    const std::optional<QString> name = strictOptionalString(answer, "name", language);
    strictOptionalString(answer, "platform", language);  // checked, not kept
    preview.city = strictOptionalString(answer, "city", language);
    preview.name = name ? *name : pickText(link_text::newDevice, language);
    co_return preview;
}

// The response body is ignored; finishing without an exception is the success signal.
QCoro::Task<> LiveDeviceLinkApi::answerLink(QString linkId, bool approve) {
    Json body = Json::object();
    body["link_id"] = linkId.toStdString();
    body["approve"] = approve;
    const QString path = QStringLiteral("/id/v1/devices/link");
    co_await client_->apiPost(path, body);
}

}  // namespace orvel::account
