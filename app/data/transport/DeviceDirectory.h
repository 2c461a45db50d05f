#pragma once

#include <QCoroTask>
#include <QStringList>
#include <memory>

namespace orvel::data {

class ApiClient;

// The identity service's device lookup.
class DeviceDirectory {
public:
    explicit DeviceDirectory(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    virtual ~DeviceDirectory() = default;

    // GET "/id/v1/keys/<user id>": the "device_id" of every object item of the list under "data",
    // else "devices", else "items"; empty when that is not a list. Failures are the client's.
    virtual QCoro::Task<QStringList> devices(QString userId);

private:
    std::shared_ptr<ApiClient> client_;
};

}  // namespace orvel::data
