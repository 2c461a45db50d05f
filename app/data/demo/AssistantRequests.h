#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvel::data {

// What the assistant's staged-request service answers.
struct BrainRequestResult {
    QString status;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
};

class AssistantRequestService {
public:
    virtual ~AssistantRequestService() = default;
    // `request` holds "intent" and "slots".
    virtual QCoro::Task<BrainRequestResult> submit(nlohmann::ordered_json request, QString idempotencyKey,
                                                   std::optional<QString> confirmId = std::nullopt,
                                                   std::optional<QString> deviceSignature = std::nullopt) = 0;
};

// The request service without an assistant client: every new request needs a confirmation, and a
// confirm id is good for the request it was issued for, for the life of the twin.
class DemoAssistantRequestService final : public AssistantRequestService {
public:
    // `randomWord` is the secure random source (QRandomGenerator::system() when not given).
    explicit DemoAssistantRequestService(std::function<quint32()> randomWord = {});
    QCoro::Task<BrainRequestResult> submit(nlohmann::ordered_json request, QString idempotencyKey,
                                           std::optional<QString> confirmId = std::nullopt,
                                           std::optional<QString> deviceSignature = std::nullopt) override;

private:
    std::function<quint32()> randomWord_;
    QHash<QString, QString> keysByConfirmId_;
};

}  // namespace orvel::data
