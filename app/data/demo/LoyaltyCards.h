#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/providers/Providers.h"

namespace orvel::data {

struct LoyaltyCard {
    QString id;
    QString venueName;
    int points = 0;
    QString perk;
    bool joined = false;
    std::optional<QString> note;
    friend bool operator==(const LoyaltyCard&, const LoyaltyCard&) = default;
};

class LoyaltyCardRepository {
public:
    virtual ~LoyaltyCardRepository() = default;
    // The cards in display order.
    virtual QCoro::Task<std::vector<LoyaltyCard>> loadCards() = 0;
};

// The venues' loyalty systems are not connected yet: no cards, no request.
class ServerLoyaltyCardRepository final : public LoyaltyCardRepository {
public:
    QCoro::Task<std::vector<LoyaltyCard>> loadCards() override;
};

// The sample cards of a build without a server.
class DemoLoyaltyCardRepository final : public LoyaltyCardRepository {
public:
    QCoro::Task<std::vector<LoyaltyCard>> loadCards() override;
    static std::vector<LoyaltyCard> sampleCards();
};

// The demo form without an API base URL, the server form with one.
extern const Provider<std::shared_ptr<LoyaltyCardRepository>> loyaltyCardRepositoryProvider;
extern const FutureProvider<std::vector<LoyaltyCard>> loyaltyCardsProvider;

}  // namespace orvel::data
