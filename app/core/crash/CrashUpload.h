#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

namespace orvel {

class CrashReporter;
class SettingsStore;

// What the crash upload needs of an API client: post a JSON body to a path of its base URL.
// Answers true on success and false when the request failed (HTTP error, network failure,
// time-out); any other failure propagates.
class CrashApiClient {
public:
    virtual ~CrashApiClient() = default;
    virtual QCoro::Task<bool> postJson(QString path, nlohmann::ordered_json body) = 0;
};

inline constexpr auto crashUploadPath = "/diag/v1/crashes";

// Sends every stored record that decodes to a JSON object as {"reports": [...]}; after a success
// removes exactly the entries it read (records captured meanwhile stay). Returns the number sent;
// 0 without a request when nothing decodes or another upload is running; 0 when the request fails.
QCoro::Task<int> uploadCrashReports(std::shared_ptr<CrashReporter> reporter, std::shared_ptr<CrashApiClient> client);

// The upload host's rule: signed in, a client exists (a server is configured) and `crash_reports` is
// true. Then starts the upload without waiting (its failures are ignored) and answers true.
bool startCrashUploadIfAllowed(std::shared_ptr<CrashReporter> reporter, const SettingsStore& settings, bool signedIn,
                               std::shared_ptr<CrashApiClient> client);

}  // namespace orvel
