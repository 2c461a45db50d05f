/*
 * Fetches the plans for a sector and legal form and shapes them for QML. A changed input clears
 * the current offer and sets a zero timer; the timer starts one fetch with whatever the inputs are
 * by then. The generation number is raised at both points, so a reply to older inputs is not
 * shown. Titles, prices and notes are composed when the list is read, in the language current at
 * that moment.
 */
#include "social/catalog/PlansSectionModel.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

#include "core/async/Spawn.h"
#include "core/providers/ProviderContainer.h"
#include "core/text/AppStrings.h"
#include "core/text/Formatters.h"
#include "social/SocialLog.h"
#include "social/catalog/CatalogProviders.h"
#include "social/catalog/CatalogTexts.h"

namespace orvel::social {

namespace t = catalog_texts;

namespace {

// Null and undefined from QML become no value. An empty but non-null text is kept as a value, so
// it differs from having no input.
std::optional<QString> textOf(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return std::nullopt;
    return value.toString();
}

}  // namespace

// Takes whole rubles, and the integer overload adds no decimals. The symbol is passed in because
// the English locale used here would otherwise put its own currency.
QString planPriceText(int monthRub) {
    const bool english = AppStrings::current().language() == TextLanguage::En;
    const QLocale locale(english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Russian));
    return normalizeSpaces(locale.toCurrencyString(qlonglong(monthRub), QStringLiteral("₽")));
}

// The sign of the price selects the wording: 0 is free, below 0 is custom pricing, and 1490 gives
// "Pro · ₽1,490 a month" in English for a plan named "Pro".
QString planTitle(const data::BizPlan& plan) {
    if (plan.monthRub == 0) return plan.title + uiText(t::freePlan);
    if (plan.monthRub < 0) return plan.title + uiText(t::customPlan);
    return plan.title + QStringLiteral(" · ") + planPriceText(plan.monthRub) + uiText(t::perMonth);
}

struct PlansFetch {
    static QCoro::Task<> run(QPointer<PlansSectionModel> section, std::shared_ptr<data::CatalogApi> api, int generation,
                             std::optional<QString> sector, std::optional<QString> form) {
        std::optional<data::PlanOffer> offer;
        try {
            QCoro::Task<data::PlanOffer> request = api->fetchBizPlans(sector, form);
            offer = co_await std::move(request);
        } catch (...) {
            qCInfo(lcSocial) << "plans request failed";
        }
        // Drops the reply if the section is gone or its inputs have changed since the request;
        // otherwise a slow answer for the old sector could replace the new one.
        if (!section || section->generation_ != generation) co_return;
        section->offer_ = std::move(offer);
        emit section->changed();
    }
};

void PlansSectionModel::setSector(const QVariant& sector) {
    std::optional<QString> next = textOf(sector);
    // An unchanged value stops here, so setting it again neither clears the shown plans nor sends
    // a request.
    if (next == sector_) return;
    sector_ = std::move(next);
    emit inputsChanged();
    scheduleFetch();
}

void PlansSectionModel::setForm(const QVariant& form) {
    std::optional<QString> next = textOf(form);
    if (next == form_) return;
    form_ = std::move(next);
    emit inputsChanged();
    scheduleFetch();
}

void PlansSectionModel::attached() { scheduleFetch(); }

// Both inputs are often set in one go: ask once they have settled.
void PlansSectionModel::scheduleFetch() {
    // Before a container is there, inputs are just stored and attached() schedules the first
    // fetch. While a timer is pending, a second change joins it, since fetch() reads both inputs
    // when it runs.
    if (!container() || scheduled_) return;
    scheduled_ = true;
    // Raised now and not just in fetch(), because an older reply may arrive before the timer
    // fires. With request 1 out, a change makes this 2 and the fetch 3, so reply 1 matches
    // neither.
    ++generation_;
    offer_.reset();
    emit changed();
    QTimer::singleShot(0, this, [this] {
        // Cleared before the fetch so that a later input change can schedule another one.
        scheduled_ = false;
        fetch();
    });
}

void PlansSectionModel::fetch() {
    if (!container()) return;
    const int generation = ++generation_;
    std::shared_ptr<data::CatalogApi> api = container()->read(catalogApiProvider);
    if (!api) return;
    spawn(PlansFetch::run(QPointer<PlansSectionModel>(this), std::move(api), generation, sector_, form_),
          QStringLiteral("social.plans"));
}

QVariantList PlansSectionModel::plans() const {
    QVariantList out;
    if (!offer_) return out;
    for (const data::BizPlan& p : offer_->plans) {
        // The audience is the first line and each included item follows on its own line after a
        // dot.
        QStringList lines{p.audience};
        for (const QString& item : p.includes) lines << QStringLiteral("· ") + item;
        const bool recommended = p.key == offer_->recommended;
        out.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("plan-") + p.key},
                               {QStringLiteral("title"), planTitle(p)},
                               {QStringLiteral("note"), recommended ? uiText(t::recommended) : QString()},
                               {QStringLiteral("recommended"), recommended},
                               {QStringLiteral("lines"), lines.join(QLatin1Char('\n'))},
                               {QStringLiteral("paid"), p.monthRub > 0}});
    }
    return out;
}

QString PlansSectionModel::subscribeLabel() const { return uiText(t::subscribe); }
QString PlansSectionModel::checkoutNotice() const { return uiText(t::checkoutSoon); }

}  // namespace orvel::social
