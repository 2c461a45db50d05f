/*
 * Translates between the service's JSON and the values that a staged request works with.
 * brainRequestBody() builds what is sent, parseBrainRequestResult() reduces the reply to a status
 * and a data object, and the remaining functions read those two to find the next step or the line
 * to show.
 */
#include "assistant/requests/BrainRequests.h"

#include "assistant/requests/RequestTexts.h"
#include "core/text/AppStrings.h"

namespace orvel::assistant {

data::BrainRequestResult parseBrainRequestResult(const Json& reply) {
    // These defaults survive wherever the reply has the wrong shape:
    // {"main":{"status":"done","data":[]}} gives status "done" with empty data, and a reply that
    // is an array gives "error" with empty data.
    data::BrainRequestResult result{QStringLiteral("error"), Json::object()};
    if (!reply.is_object()) return result;
    const auto main = reply.find("main");
    if (main == reply.end() || !main->is_object()) return result;
    if (const auto status = main->find("status"); status != main->end() && status->is_string())
        result.status = QString::fromStdString(status->get<std::string>());
    if (const auto data = main->find("data"); data != main->end() && data->is_object()) result.data = *data;
    return result;
}

bool needsStrongAuth(const data::BrainRequestResult& result) {
    if (result.status == QLatin1String("needs_strong_auth")) return true;
    const auto strong = result.data.find("strong_auth");
    // Any value but null demands it, false included.
    return strong != result.data.end() && !strong->is_null();
}

std::optional<QString> confirmIdOf(const data::BrainRequestResult& result) {
    const auto id = result.data.find("confirm_id");
    // The type test has to come before get_ref, which throws on a value that isn't a string. An
    // empty id counts as none.
    if (id == result.data.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
    return QString::fromStdString(id->get<std::string>());
}

// Unlisted statuses end in the general failure line. That covers the "error" of an unreadable
// reply and also "needs_confirmation", which is no final status.
QString requestStatusLine(const QString& status, bool withSigner) {
    if (status == QLatin1String("done")) return uiText(texts::statusDone);
    if (status == QLatin1String("pending")) return uiText(texts::statusPending);
    if (status == QLatin1String("on_phone")) return uiText(texts::statusOnPhone);
    if (status == QLatin1String("confirm_invalid")) return uiText(texts::statusConfirmInvalid);
    if (status == QLatin1String("needs_strong_auth"))
        return uiText(withSigner ? texts::paymentRefused : texts::paymentNoSigner);
    if (status == QLatin1String("missing")) return uiText(texts::statusMissing);
    if (status == QLatin1String("not_implemented")) return uiText(texts::statusNotImplemented);
    return uiText(texts::statusFailed);
}

Json brainRequestBody(const Json& intent, const QString& idempotencyKey, const std::optional<QString>& confirmId,
                      const std::optional<QString>& signature) {
    Json body = Json::object();
    body["request"] = intent;
    // An absent optional leaves its key out altogether instead of sending null, so a first stage
    // carries just request and idempotency_key.
    if (confirmId) body["confirm_id"] = confirmId->toStdString();
    if (signature) body["device_signature"] = signature->toStdString();
    body["idempotency_key"] = idempotencyKey.toStdString();
    return body;
}

}  // namespace orvel::assistant
