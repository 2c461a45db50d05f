#pragma once

#include <memory>

#include "core/crash/CrashUpload.h"

namespace orvel::data {
class ApiClient;
}

namespace orvel::account {

// The crash upload over the main API client: a failed request (HTTP error, network, time-out) answers
// false, so the records stay for the next upload.
class ApiCrashClient final : public CrashApiClient {
public:
    explicit ApiCrashClient(std::shared_ptr<data::ApiClient> client) : client_(std::move(client)) {}
    QCoro::Task<bool> postJson(QString path, nlohmann::ordered_json body) override;

private:
    std::shared_ptr<data::ApiClient> client_;
};

}  // namespace orvel::account
