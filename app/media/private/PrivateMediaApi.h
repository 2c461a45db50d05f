#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

namespace orvel {
class ProviderContainer;
}  // namespace orvel

namespace orvel::data {
class ApiClient;
}

namespace orvel::media {

// The reports of private files on the main API client.
class PrivateMediaApi {
public:
    explicit PrivateMediaApi(std::shared_ptr<data::ApiClient> client) : client_(std::move(client)) {}
    QCoro::Task<> markPrivateViewed(QString chatId, QString messageId);
    QCoro::Task<> reportPrivateCaptured(QString chatId, QString messageId, bool recording);

private:
    std::shared_ptr<data::ApiClient> client_;
};

// Sent when a server is configured; every failure is swallowed.
QCoro::Task<> markPrivateViewedBestEffort(ProviderContainer& container, QString chatId, QString messageId);
QCoro::Task<> reportPrivateCapturedBestEffort(ProviderContainer& container, QString chatId, QString messageId,
                                              bool recording);

}  // namespace orvel::media
