/*
 * Posts two notices about a private message to the server: that it was viewed and that it was
 * captured. The class methods make the request and let errors through. The best-effort functions
 * wrap them around the container's client, return quietly when there is none, and log a failure
 * instead of passing it on, which suits callers that start them without waiting.
 */
#include "media/private/PrivateMediaApi.h"

#include "core/providers/ProviderContainer.h"
#include "data/net/ApiClient.h"
#include "data/net/NetProviders.h"
#include "media/MediaLog.h"

namespace orvel::media {

QCoro::Task<> PrivateMediaApi::markPrivateViewed(QString chatId, QString messageId) {
    // Held in the coroutine's frame, so the client outlives the request even if this object is
    // destroyed meanwhile.
    std::shared_ptr<data::ApiClient> client = client_;
    nlohmann::json body = nlohmann::json::object();
    body["conversation_id"] = chatId.toStdString();
    body["client_msg_id"] = messageId.toStdString();
    co_await client->apiPost(QStringLiteral("/msg/v1/private/viewed"), std::move(body));
}

QCoro::Task<> PrivateMediaApi::reportPrivateCaptured(QString chatId, QString messageId, bool recording) {
    std::shared_ptr<data::ApiClient> client = client_;
    nlohmann::json body = nlohmann::json::object();
    body["conversation_id"] = chatId.toStdString();
    body["client_msg_id"] = messageId.toStdString();
    body["kind"] = recording ? "recording" : "screenshot";
    co_await client->apiPost(QStringLiteral("/msg/v1/private/captured"), std::move(body));
}

QCoro::Task<> markPrivateViewedBestEffort(ProviderContainer& container, QString chatId, QString messageId) {
    // The container read is inside the try too, so a provider that throws is logged like a failed
    // request.
    try {
        std::shared_ptr<data::ApiClient> client = container.read(data::apiClientProvider);
        if (!client) co_return;
        PrivateMediaApi api(client);
        co_await api.markPrivateViewed(chatId, messageId);
    } catch (const std::exception& e) {
        qCInfo(lcMedia) << "viewed report not sent:" << e.what();
    }
}

QCoro::Task<> reportPrivateCapturedBestEffort(ProviderContainer& container, QString chatId, QString messageId,
                                              bool recording) {
    try {
        std::shared_ptr<data::ApiClient> client = container.read(data::apiClientProvider);
        if (!client) co_return;
        // Lives in this coroutine's frame until the awaited call is finished, so the member
        // coroutine's `this` stays valid.
        PrivateMediaApi api(client);
        co_await api.reportPrivateCaptured(chatId, messageId, recording);
    } catch (const std::exception& e) {
        qCInfo(lcMedia) << "capture report not sent:" << e.what();
    }
}

}  // namespace orvel::media
