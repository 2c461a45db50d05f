#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "account/session/SerialQueue.h"
#include "core/providers/Providers.h"
#include "data/session/SessionAccess.h"

namespace orvel {
class SecureStore;
}

namespace orvel::account {

// The session's two tokens in the platform's secure store, under one fixed set of storage options.
// Both are always written, and deleted, access token first; saves and deletes run one at a time in
// call order, so a pair is never mixed from two sessions.
class SecureSessionStore final : public data::SessionStore {
public:
    static constexpr auto accessKey = "orvel.session";
    static constexpr auto refreshKey = "orvel.refresh";

    explicit SecureSessionStore(std::shared_ptr<SecureStore> store);

    QCoro::Task<std::optional<QString>> readAccessToken() override;
    QCoro::Task<std::optional<QString>> readRefreshToken();
    QCoro::Task<> saveTokens(QString access, QString refresh);
    QCoro::Task<> deleteTokens();

private:
    std::shared_ptr<SecureStore> store_;
    SerialQueue writes_;
};

// The token store over the secure store provider.
extern const Provider<std::shared_ptr<SecureSessionStore>> secureSessionStoreProvider;

}  // namespace orvel::account
