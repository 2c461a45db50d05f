/*
 * Supplies the loyalty cards through two chained providers: one picks the repository by whether a
 * server is configured, the other awaits its cards. Both watch what they read, so a changed server
 * setting leads to a new repository and a new load. The repositories hold no state of their own.
 */
#include "data/demo/LoyaltyCards.h"

#include "data/net/NetProviders.h"

namespace orvel::data {

QCoro::Task<std::vector<LoyaltyCard>> ServerLoyaltyCardRepository::loadCards() { co_return std::vector<LoyaltyCard>{}; }

// Three joined cards come before the one not joined, which is also the only one with a note.
std::vector<LoyaltyCard> DemoLoyaltyCardRepository::sampleCards() {
    return {
        {QStringLiteral("fasol"), QStringLiteral("Фасоль"), 870, QStringLiteral("Скидка 10 %"), true, std::nullopt},
        {QStringLiteral("rakushka"), QStringLiteral("Ракушка"), 320, QStringLiteral("Бонусы 5 % от чека"), true,
         std::nullopt},
        {QStringLiteral("dvor"), QStringLiteral("Тёплый двор"), 0, QStringLiteral("Скидка 7 %"), true, std::nullopt},
        {QStringLiteral("lavash"), QStringLiteral("Лаваш и мята"), 0, QStringLiteral("Бонусы 3 %"), false,
         QStringLiteral("вы были дважды")},
    };
}

QCoro::Task<std::vector<LoyaltyCard>> DemoLoyaltyCardRepository::loadCards() { co_return sampleCards(); }

const Provider<std::shared_ptr<LoyaltyCardRepository>> loyaltyCardRepositoryProvider(
    QStringLiteral("loyaltyCardRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<LoyaltyCardRepository> {
        if (ref.watch(serverConfigProvider).hasServer()) return std::make_shared<ServerLoyaltyCardRepository>();
        return std::make_shared<DemoLoyaltyCardRepository>();
    });

const FutureProvider<std::vector<LoyaltyCard>> loyaltyCardsProvider(
    QStringLiteral("loyaltyCardsProvider"), [](Ref& ref) -> QCoro::Task<std::vector<LoyaltyCard>> {
        // The local shared pointer keeps the repository alive across the await, even if its
        // provider is rebuilt meanwhile.
        std::shared_ptr<LoyaltyCardRepository> repository = ref.watch(loyaltyCardRepositoryProvider);
        std::vector<LoyaltyCard> cards = co_await repository->loadCards();
        co_return cards;
    });

}  // namespace orvel::data
