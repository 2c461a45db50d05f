/*
 * Turns catalog calls into HTTP requests and their JSON replies into data types. Each request goes
 * through the shared client, and the reply goes to a reader that checks its form. Search and plans
 * let errors pass to the caller unchanged, while the verification steps share one path that
 * replaces a service error with a message fit to show. The coroutines hold the client and the path
 * as locals, so both last until the reply has been read.
 */
#include "social/catalog/HttpCatalogApi.h"

#include "core/text/AppStrings.h"
#include "data/net/ApiClient.h"
#include "data/net/ApiException.h"
#include "social/catalog/CatalogReaders.h"

namespace orvel::social {

using data::ApiClient;
using data::apiErrorText;
using data::ApiException;
using data::ApiQuery;
using data::BizActivity;
using data::BizVerification;
using data::CatalogSearchResult;
using data::HttpHeaders;
using data::Json;
using data::PlanOffer;
using data::VerificationError;

namespace {

// Awaits a verification request and reads its state.
QCoro::Task<BizVerification> verificationCall(QCoro::Task<Json> request) {
    // Declared outside the try so that the reply is read after it: a malformed reply leaves as
    // CatalogFormatError, and only a failed request becomes a VerificationError.
    Json body;
    try {
        body = co_await std::move(request);
    } catch (const ApiException& e) {
        // The locale is read after the wait, so the message follows the language in use when the
        // error arrives. An empty text is replaced by the general sentence below.
        const QString text = apiErrorText(e, currentLocaleName());
        throw VerificationError(!text.isEmpty() ? text
                                                : uiText({u"Не получилось, попробуйте ещё раз",
                                                          u"Something went wrong, please try again"}));
    }
    co_return bizVerificationFromJson(body, currentLocaleName());
}

}  // namespace

HttpCatalogApi::HttpCatalogApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

QCoro::Task<CatalogSearchResult> HttpCatalogApi::searchCatalog(std::optional<QString> sector, QString text,
                                                               bool onlineOnly, bool goldOnly, QString sort) {
    // This copy lives in the coroutine's frame and keeps the client alive while the request is
    // out, even if this object is destroyed; nothing after the await uses `this`.
    std::shared_ptr<ApiClient> client = client_;
    Json body = Json::object();
    // Without a sector the field is left out altogether, whereas "text" is sent even when empty.
    if (sector) body["sector"] = sector->toStdString();
    body["text"] = text.toStdString();
    body["online"] = onlineOnly;
    body["gold_only"] = goldOnly;
    body["sort"] = sort.toStdString();
    const QString path = QStringLiteral("/catalog/v1/biz/search");
    QCoro::Task<Json> request = client->apiPost(path, std::move(body));
    const Json reply = co_await std::move(request);
    co_return catalogSearchFromJson(reply);
}

QCoro::Task<PlanOffer> HttpCatalogApi::fetchBizPlans(std::optional<QString> sector, std::optional<QString> form) {
    std::shared_ptr<ApiClient> client = client_;
    ApiQuery query;
    if (sector) query.append({QStringLiteral("sector"), *sector});
    if (form) query.append({QStringLiteral("form"), *form});
    const QString path = QStringLiteral("/catalog/v1/biz/plans");
    // With neither input given this stays empty, so the client gets no query at all instead of one
    // without entries.
    std::optional<ApiQuery> asked;
    if (!query.isEmpty()) asked = query;
    QCoro::Task<Json> request = client->apiGet(path, HttpHeaders(), std::move(asked));
    const Json reply = co_await std::move(request);
    co_return planOfferFromJson(reply);
}

QCoro::Task<BizVerification> HttpCatalogApi::fetchVerification() {
    // The path outlives the request, which keeps a reference to it.
    std::shared_ptr<ApiClient> client = client_;
    const QString path = QStringLiteral("/catalog/v1/biz/verify");
    QCoro::Task<BizVerification> call = verificationCall(client->apiGet(path));
    co_return co_await std::move(call);
}

// Not a coroutine itself: it copies the number into the body and returns the task of
// postVerification(), which takes its arguments by value, so nothing refers to `inn` after the
// return.
QCoro::Task<BizVerification> HttpCatalogApi::submitInn(QString inn) {
    return postVerification(QStringLiteral("inn"), Json{{"inn", inn.toStdString()}});
}

QCoro::Task<BizVerification> HttpCatalogApi::chooseOrg(QString candidateId) {
    return postVerification(QStringLiteral("org"), Json{{"org_id", candidateId.toStdString()}});
}

QCoro::Task<BizVerification> HttpCatalogApi::confirmPerson() {
    return postVerification(QStringLiteral("confirm"), Json::object());
}

// An activity without a code is sent with "okved" as an empty string, but a missing licence leaves
// its field out.
QCoro::Task<BizVerification> HttpCatalogApi::submitActivity(BizActivity activity, std::optional<QString> licence) {
    Json body = Json::object();
    body["okved"] = activity.code.value_or(QString()).toStdString();
    body["sector"] = activity.sector.toStdString();
    if (licence) body["license"] = licence->toStdString();
    return postVerification(QStringLiteral("activity"), std::move(body));
}

// The step becomes the last part of the path: "inn" posts to "/catalog/v1/biz/verify/inn". The
// call is awaited here, not returned, because `path` must last as long as the request.
QCoro::Task<BizVerification> HttpCatalogApi::postVerification(QString step, Json body) {
    std::shared_ptr<ApiClient> client = client_;
    const QString path = QStringLiteral("/catalog/v1/biz/verify/") + step;
    QCoro::Task<BizVerification> call = verificationCall(client->apiPost(path, std::move(body)));
    co_return co_await std::move(call);
}

}  // namespace orvel::social
