#pragma once

#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "core/providers/ScopedViewModel.h"
#include "data/demo/CatalogServices.h"

namespace orvel::social {

// The monthly price as the plan's title shows it: "1 490 ₽" in Russian, "₽1,490" in English.
QString planPriceText(int monthRub);
// The plan's title with its price part (free, custom pricing, or the price a month).
QString planTitle(const data::BizPlan& plan);

// The plans offered to a verified business for its sector and legal form. Asks again whenever either
// input changes; while waiting and after a failure it shows no plans.
class PlansSectionModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant sector READ sector WRITE setSector NOTIFY inputsChanged)
    Q_PROPERTY(QVariant form READ form WRITE setForm NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList plans READ plans NOTIFY changed)
public:
    using ScopedViewModel::ScopedViewModel;

    QVariant sector() const { return sector_ ? QVariant(*sector_) : QVariant(); }
    void setSector(const QVariant& sector);
    QVariant form() const { return form_ ? QVariant(*form_) : QVariant(); }
    void setForm(const QVariant& form);
    QVariantList plans() const;

    Q_INVOKABLE QString subscribeLabel() const;
    Q_INVOKABLE QString checkoutNotice() const;

signals:
    void changed();
    void inputsChanged();

protected:
    void attached() override;
    void retranslate() override { emit changed(); }

private:
    friend struct PlansFetch;
    void fetch();
    void scheduleFetch();

    std::optional<QString> sector_;
    std::optional<QString> form_;
    std::optional<data::PlanOffer> offer_;
    bool scheduled_ = false;
    int generation_ = 0;
};

}  // namespace orvel::social
