/*
 * Answers assistant requests from memory through a two-step confirmation. A first submit stores
 * the request's key under a fresh random id and returns that id; a second one with the id succeeds
 * only if its request gives the same key.
 */
#include "data/demo/AssistantRequests.h"

#include <QRandomGenerator>

namespace orvel::data {
namespace {

// The request's identity: intent, "|", and its slots in a canonical text form.
QString requestKey(const nlohmann::ordered_json& request) {
    QString intent;
    nlohmann::json slotValues;
    if (request.is_object()) {
        if (auto it = request.find("intent"); it != request.end() && it->is_string())
            intent = QString::fromStdString(it->get<std::string>());
        // Parsing into plain json sorts object keys, so {"a":1,"b":2} and {"b":2,"a":1} give one
        // key; missing slots count as null.
        if (auto it = request.find("slots"); it != request.end()) slotValues = nlohmann::json::parse(it->dump());
    }
    return intent + QLatin1Char('|') +
           QString::fromStdString(slotValues.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

DemoAssistantRequestService::DemoAssistantRequestService(std::function<quint32()> randomWord)
    : randomWord_(std::move(randomWord)) {
    if (!randomWord_) randomWord_ = [] { return QRandomGenerator::system()->generate(); };
}

QCoro::Task<BrainRequestResult> DemoAssistantRequestService::submit(nlohmann::ordered_json request, QString,
                                                                    std::optional<QString> confirmId,
                                                                    std::optional<QString>) {
    const QString key = requestKey(request);
    if (confirmId) {
        auto it = keysByConfirmId_.constFind(*confirmId);
        // The entry is not removed, so the same id and request can be confirmed again. An unknown
        // id and a different request get the same answer.
        if (it != keysByConfirmId_.constEnd() && *it == key)
            co_return BrainRequestResult{QStringLiteral("done"), nlohmann::ordered_json::object()};
        co_return BrainRequestResult{QStringLiteral("confirm_invalid"), {{"code", "confirm.bad"}}};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    QString id;
    // Takes four bits from each word, as 16 divides the word's range evenly; 16 digits make a
    // 64-bit id.
    for (int i = 0; i < 16; ++i) id += QLatin1Char(kHex[randomWord_() % 16]);
    keysByConfirmId_.insert(id, key);
    co_return BrainRequestResult{QStringLiteral("needs_confirmation"),
                                 {{"confirm_id", id.toStdString()}, {"expires_in", 120}}};
}

}  // namespace orvel::data
