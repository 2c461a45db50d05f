/*
 * Builds an ApiClient for tests and extracts the error of a failed call. ClientKit holds the
 * clock, session doubles, pins and language that client() wires in, so a test can steer or inspect
 * them afterwards. Clients point back into the kit, which must therefore outlive them and stay at
 * the same address.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "data/net/ApiClient.h"
#include "data/session/SessionAccess.h"
#include "data/tls/NetPolicy.h"
#include "data/tls/PinConfig.h"
#include "support/AwaitTask.h"
#include "support/BackendPins.h"
#include "support/FakeSession.h"
#include "support/FakeTime.h"
#include "support/TestBackend.h"

namespace orvel::test {

// An ApiClient over the TLS policy, on fake time, with a recording session.
struct ClientKit {
    FakeTime time;
    std::shared_ptr<FakeSessionStore> store = std::make_shared<FakeSessionStore>(QStringLiteral("tok-1"));
    std::shared_ptr<FakeSessionController> session = std::make_shared<FakeSessionController>();
    data::PinConfigPtr pins = backendPins();
    QString language = QStringLiteral("ru");

    std::unique_ptr<data::ApiClient> client(const QUrl& baseUrl, qint64 timeoutMs = 15000) {
        data::ApiClient::Options options;
        options.baseUrl = baseUrl;
        // The store is captured by itself, so replacing `store` later leaves existing clients on
        // the old one; `language`, in contrast, is read from the kit at each call.
        options.readAccessToken = [store = store] { return store->readAccessToken(); };
        options.timeoutMs = timeoutMs;
        options.onUnauthorized = data::sessionUnauthorizedHook(session);
        options.httpClient = data::httpClientForPolicy(pins, baseUrl, time);
        options.timers = &time;
        options.language = [this] { return language; };
        return std::make_unique<data::ApiClient>(std::move(options));
    }
};

// Runs `task` to its end and gives the ApiException it failed with.
template <typename T>
data::ApiException apiFailureOf(QCoro::Task<T> task, int timeoutMs = 10000) {
    try {
        awaitTask(std::move(task), timeoutMs);
    } catch (const data::ApiException& e) {
        return e;
    }
    // Reached only when the task succeeds, as other exception types are not caught here. The
    // failure is not fatal, so a placeholder with status -1 is returned.
    ADD_FAILURE() << "the task did not fail with an ApiException";
    return data::ApiException(-1, QStringLiteral("none"), QString());
}

}  // namespace orvel::test
