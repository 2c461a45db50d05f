#pragma once

#include <QStringList>
#include <optional>

#include "data/session/SessionAccess.h"

namespace orvel::test {

// A session store whose access token the test sets.
class FakeSessionStore : public data::SessionStore {
public:
    explicit FakeSessionStore(std::optional<QString> token = std::nullopt) : token(std::move(token)) {}
    QCoro::Task<std::optional<QString>> readAccessToken() override {
        ++reads;
        std::optional<QString> copy = token;  // GCC 12 moves a member named in co_return
        co_return copy;
    }
    std::optional<QString> token;
    int reads = 0;
};

// A session controller that records its calls. getAccessToken answers `accessToken` (or, forced,
// `refreshedToken`) and fails with `tokenFailure` when that is set.
class FakeSessionController : public data::SessionController {
public:
    QCoro::Task<> handleUnauthorized() override {
        ++unauthorizedCalls;
        co_return;
    }
    QCoro::Task<QString> getAccessToken(bool forceRefresh) override {
        tokenRequests << (forceRefresh ? QStringLiteral("forced") : QStringLiteral("stored"));
        if (tokenFailure) std::rethrow_exception(tokenFailure);
        co_return forceRefresh ? refreshedToken : accessToken;
    }

    int unauthorizedCalls = 0;
    QStringList tokenRequests;
    QString accessToken = QStringLiteral("token-1");
    QString refreshedToken = QStringLiteral("token-2");
    std::exception_ptr tokenFailure;
};

}  // namespace orvel::test
