#pragma once

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"
#include "data/demo/LoyaltyCards.h"

namespace orvel::social {

// The loyalty cards screen: the joined cards with their points and the cards the user could join.
// While the cards load, and when they fail, the lists are empty.
class LoyaltyCardsModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList joined READ joined NOTIFY changed)
    Q_PROPERTY(QVariantList available READ available NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    using ScopedViewModel::ScopedViewModel;

    QVariantList joined() const;
    QVariantList available() const;
    QVariantMap texts() const;

    Q_INVOKABLE QString checkoutNotice() const;
    Q_INVOKABLE QString joinNotice() const;

signals:
    void changed();

protected:
    void attached() override;
    void retranslate() override { emit changed(); }

private:
    std::vector<data::LoyaltyCard> cards_;
    std::optional<ProviderSubscription> watch_;
};

// The points word for a count in the current language ("бонус", "бонуса", "бонусов"; "point", "points").
QString loyaltyPointsWord(qint64 points);

}  // namespace orvel::social
