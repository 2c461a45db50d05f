/*
 * Splits one list of loyalty cards into joined and joinable ones and formats both for QML.
 * attached() subscribes to the card provider; its callback replaces cards_ and emits changed(),
 * after which QML reads the lists again. Both lists are rebuilt from cards_ on each read, so the
 * points word follows the current language when retranslate() emits the same signal.
 */
#include "social/cards/LoyaltyCardsModel.h"

#include "core/providers/ProviderContainer.h"
#include "core/text/AppStrings.h"

namespace orvel::social {
namespace {

// Each form starts with a space because it is appended directly to the number; loyaltyPointsWord()
// relies on that space when it cuts the number off.
constexpr CountForms kPointForms{u" бонус", u" бонуса", u" бонусов", u" point", u" points"};
constexpr TextPair kTitle{u"Мои карты", u"My cards"};
constexpr TextPair kBack{u"Профиль", u"Profile"};
constexpr TextPair kAvailable{u"Можно вступить", u"Available to join"};
constexpr TextPair kJoin{u"Вступить", u"Join"};
constexpr TextPair kCheckout{u"QR на кассе", u"QR at checkout"};
constexpr TextPair kOnceConnected{u" — когда ресторан подключит iiko", u" — once the restaurant connects iiko"};
constexpr TextPair kHint{u"Скажите: «Орвел, покажи скидку в Фасоли»", u"Say: “Orvel, show my discount at Fasol”"};

}  // namespace

QString loyaltyPointsWord(qint64 points) {
    const QString counted = AppStrings::current().count(kPointForms, points);
    // Skips the digits and the one space after them: for 5 in Russian, "5 бонусов" is cut at
    // offset 2 and leaves "бонусов". The offset holds as long as count() writes the number just as
    // QString::number does, with no digit grouping.
    return counted.mid(QString::number(points).size() + 1);
}

void LoyaltyCardsModel::attached() {
    // The callback captures this, so the subscription is kept in a member and not in a local.
    watch_ = container()->listen(
        data::loyaltyCardsProvider,
        [this](const std::optional<AsyncValue<std::vector<data::LoyaltyCard>>>&,
               const AsyncValue<std::vector<data::LoyaltyCard>>& next) {
            const std::vector<data::LoyaltyCard>* cards = next.valueOrNull();
            // A value that arrives together with an error is discarded too, so cards from before a
            // failure do not stay on screen.
            cards_ = cards && !next.hasError() ? *cards : std::vector<data::LoyaltyCard>();
            emit changed();
        },
        true);
}

QVariantList LoyaltyCardsModel::joined() const {
    QVariantList out;
    for (const data::LoyaltyCard& c : cards_) {
        if (!c.joined) continue;
        const QString word = loyaltyPointsWord(c.points);
        const QString points = QString::number(c.points);
        // The number and its word are passed separately as well as combined in label, which for 5
        // points ends in ", 5 бонусов".
        out.append(QVariantMap{{QStringLiteral("id"), c.id},
                               {QStringLiteral("venue"), c.venueName},
                               {QStringLiteral("perk"), c.perk},
                               {QStringLiteral("points"), points},
                               {QStringLiteral("zero"), c.points == 0},
                               {QStringLiteral("word"), word},
                               {QStringLiteral("label"), c.venueName + QStringLiteral(", ") + c.perk +
                                                             QStringLiteral(", ") + points + QLatin1Char(' ') + word}});
    }
    return out;
}

QVariantList LoyaltyCardsModel::available() const {
    QVariantList out;
    for (const data::LoyaltyCard& c : cards_) {
        if (c.joined) continue;
        // The note is optional; without one the line is the perk alone, with no trailing
        // separator.
        out.append(QVariantMap{{QStringLiteral("id"), c.id},
                               {QStringLiteral("venue"), c.venueName},
                               {QStringLiteral("line"), c.note ? c.perk + QStringLiteral(" · ") + *c.note : c.perk}});
    }
    return out;
}

QVariantMap LoyaltyCardsModel::texts() const {
    return {{QStringLiteral("title"), uiText(kTitle)},
            {QStringLiteral("back"), uiText(kBack)},
            {QStringLiteral("available"), uiText(kAvailable)},
            {QStringLiteral("join"), uiText(kJoin)},
            {QStringLiteral("hint"), uiText(kHint)}};
}

// Both notices append the same suffix to a button's label. The suffix opens with its own space and
// dash, so nothing is inserted between the two parts.
QString LoyaltyCardsModel::checkoutNotice() const { return uiText(kCheckout) + uiText(kOnceConnected); }
QString LoyaltyCardsModel::joinNotice() const { return uiText(kJoin) + uiText(kOnceConnected); }

}  // namespace orvel::social
