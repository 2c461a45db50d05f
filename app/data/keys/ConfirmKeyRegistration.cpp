/*
 * Makes the installation's key known to two services and remembers that in the secure store. A
 * marker per user and device holds the public key last accepted by both, and a matching marker
 * saves the upload. The key is returned only when it is registered, so callers never get one whose
 * upload was refused.
 */
#include "data/keys/ConfirmKeyRegistration.h"

#include "core/storage/SecureStore.h"
#include "data/DataLog.h"
#include "data/net/ApiClient.h"

namespace orvel::data {

QString confirmKeyMarker(const Identity& identity) {
    return QStringLiteral("orvel_confirm_key_sent:") + identity.userId + QLatin1Char(':') + identity.deviceId;
}

Json deviceKeyUploadBody(const ConfirmKey& key, const Identity& identity) {
    // The same text goes into the body and into the signed proof, so the proof covers exactly the
    // key that is sent.
    const QString publicKey = key.publicKeySpki();
    Json body = Json::object();
    body["public_key"] = publicKey.toStdString();
    body["proof"] = key.signDeterministic(deviceKeyProof(identity.userId, identity.deviceId, publicKey)).toStdString();
    return body;
}

QCoro::Task<std::optional<ConfirmKey>> registerConfirmKey(SecureStore* store, ApiClient* assistantClient,
                                                          std::optional<Identity> identity, ApiClient* mainClient) {
    if (!store || !assistantClient || !identity || !mainClient) co_return std::nullopt;
    const LoadedConfirmKey loaded = co_await loadOrCreateConfirmKey(*store);
    const QString marker = confirmKeyMarker(*identity);
    const QString publicKey = loaded.key.publicKeySpki();
    bool needed = loaded.isNew;
    if (!needed) {
        const std::optional<QString> sent = co_await store->read(marker);
        // Comparing the text and not just its presence makes a replaced key upload again, even
        // though the old key's marker is still there.
        needed = !sent || *sent != publicKey;
    }
    if (needed) {
        try {
            const Json body = deviceKeyUploadBody(loaded.key, *identity);
            // The identity service comes first because its answer may carry an attestation, which
            // is passed on to the assistant service.
            const Json answer = co_await mainClient->apiPut(QStringLiteral("/id/v1/devices/me/confirm-key"), body);
            Json copy = body;
            if (auto it = answer.find("attestation"); it != answer.end() && it->is_string()) copy["attestation"] = *it;
            co_await assistantClient->apiPut(QStringLiteral("/brain/v1/devices/me/confirm-key"), copy);
            // Written last: if the second PUT throws, the marker stays as it was and the next run
            // repeats both uploads.
            co_await store->write(marker, publicKey);
        } catch (const ApiException& error) {
            qCInfo(lcData).noquote() << "confirm key registration failed:" << error.toString();
            co_return std::nullopt;
        }
    }
    co_return loaded.key;
}

}  // namespace orvel::data
