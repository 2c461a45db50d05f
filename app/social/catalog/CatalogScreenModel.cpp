/*
 * Runs catalog searches for a QML screen and turns the last reply into maps that QML can draw. A
 * chip tap changes the stored filters and starts a search; the search clears the old outcome, then
 * a spawned coroutine asks the API and writes back either a result or a failure. The generation
 * number ties a reply to the search that asked for it. Chips, cards and labels are built when they
 * are read, so a change of state must be followed by `changed` for QML to see it.
 */
#include "social/catalog/CatalogScreenModel.h"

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

using data::CatalogApi;
using data::CatalogEntry;
using data::CatalogSearchResult;
using data::catalogSectors;

namespace t = catalog_texts;

namespace {

struct SortChip {
    const char* id;
    TextPair label;
};
// These ids go to the service as the sort value, and the array's order is the order of the chips.
// "best" has no chip: it is the value left when no sort is chosen.
constexpr SortChip kSortChips[] = {{"near", t::nearby}, {"rating", t::topRated}, {"price", t::cheapest}};

QVariantMap chip(const QString& id, const QString& label, bool selected) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("label"), selected ? QStringLiteral("● ") + label : label},
            {QStringLiteral("selected"), selected}};
}

// The suffix keeps keys distinct when one business is both the ad and a normal result: "biz-7-ad"
// and "biz-7". The ad note replaces the tax note, while the mark stays.
QVariantMap cardOf(const CatalogEntry& entry, bool ad) {
    const CatalogCardText text = catalogCardText(entry);
    return {{QStringLiteral("key"), QStringLiteral("biz-") + entry.id + (ad ? QStringLiteral("-ad") : QString())},
            {QStringLiteral("title"), entry.name},
            {QStringLiteral("note"), ad ? uiText(t::adNote) : text.note},
            {QStringLiteral("mark"), text.mark},
            {QStringLiteral("line"), text.line},
            {QStringLiteral("lineHtml"), text.line.toHtmlEscaped()}};
}

}  // namespace

// Joins the parts that are known. In English, an online entry with sub "Barber", no reviews, a
// price from 1500 and no slot gives "Barber · new · online · from ₽1500". A badge other than gold
// or checked leaves the mark empty.
CatalogCardText catalogCardText(const CatalogEntry& entry) {
    CatalogCardText out;
    if (entry.badge == QLatin1String("gold")) out.note = uiText(t::taxVerified);
    if (entry.badge == QLatin1String("gold") || entry.badge == QLatin1String("checked")) out.mark = entry.badge;
    QStringList parts{entry.sub};
    parts << (entry.reviews != 0 ? AppStrings::current().ratingSummary(formatOneDecimal(entry.rating), entry.reviews)
                                 : uiText(t::newcomer));
    // Online wins over distance: an online entry shows no distance even if it has one.
    const QString place = entry.online ? uiText(t::onlinePlace) : entry.distance.value_or(QString());
    if (!place.isEmpty()) parts << place;
    if (entry.priceFrom > 0) {
        const QString price = QString::number(entry.priceFrom);
        parts << (AppStrings::current().language() == TextLanguage::En
                      ? QStringLiteral("from ₽") + price
                      : QStringLiteral("от ") + price + QStringLiteral(" ₽"));
    }
    if (entry.nextSlot) parts << uiText(t::nextSlot) + *entry.nextSlot;
    out.line = parts.join(QStringLiteral(" · "));
    return out;
}

struct CatalogSearchRun {
    static QCoro::Task<> run(QPointer<CatalogScreenModel> screen, std::shared_ptr<CatalogApi> api, int generation,
                             std::optional<QString> sector, bool online, bool goldOnly, QString sort) {
        // Stays empty if the request throws, and that emptiness is what sets `failed_` below.
        std::optional<CatalogSearchResult> result;
        try {
            QCoro::Task<CatalogSearchResult> request = api->searchCatalog(sector, QString(), online, goldOnly, sort);
            result = co_await std::move(request);
        } catch (...) {
            qCInfo(lcSocial) << "catalog search failed";
        }
        // The screen may be gone, or may have searched again, during the await. If search 1 is
        // answered after a tap has raised the generation to 2, the run ends here and leaves the
        // newer search's state alone.
        if (!screen || screen->generation_ != generation) co_return;
        screen->failed_ = !result;
        screen->result_ = std::move(result);
        emit screen->changed();
    }
};

void CatalogScreenModel::setInitialSector(const QVariant& sector) {
    const QString key = sector.toString();
    std::optional<QString> next = sector.isNull() || key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    // Setting the same sector again must not repeat the search.
    if (next == sector_) return;
    sector_ = std::move(next);
    // Before the first search the key is just stored; the timer set in attached() starts a search
    // that picks it up.
    if (started_) search();
    emit changed();
}

void CatalogScreenModel::attached() {
    // The route's sector arrives right after the screen is built: search once it had its chance.
    QTimer::singleShot(0, this, [this] {
        started_ = true;
        search();
    });
}

void CatalogScreenModel::search() {
    if (!container()) return;
    // Raised before the state is cleared, so a run still waiting for its reply no longer matches.
    ++generation_;
    failed_ = false;
    result_.reset();
    emit changed();
    std::shared_ptr<CatalogApi> api = container()->read(catalogApiProvider);
    spawn(CatalogSearchRun::run(QPointer<CatalogScreenModel>(this), std::move(api), generation_, sector_, online_,
                                goldOnly_, sort_),
          QStringLiteral("social.catalog"));
}

void CatalogScreenModel::chooseSector(const QString& key) {
    sector_ = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    search();
}

void CatalogScreenModel::toggleFilter(const QString& id) {
    if (id == QLatin1String("online")) {
        online_ = !online_;
    } else if (id == QLatin1String("gold")) {
        goldOnly_ = !goldOnly_;
    } else {
        bool known = false;
        for (const SortChip& s : kSortChips) known = known || id == QLatin1String(s.id);
        if (!known) return;
        // Tapping the active sort turns it off: from "best", two taps on "price" give "price" and
        // then "best" again.
        sort_ = sort_ == id ? QStringLiteral("best") : id;
    }
    search();
}

QVariantList CatalogScreenModel::sectorChips() const {
    QVariantList out{chip(QString(), uiText(t::allSectors), !sector_)};
    // With no sector chosen, `sector_` equals none of these keys, so the "all" chip alone is
    // selected.
    for (const auto& [key, label] : catalogSectors(currentLocaleName())) out.append(chip(key, label, sector_ == key));
    return out;
}

QVariantList CatalogScreenModel::filterChips() const {
    QVariantList out{chip(QStringLiteral("online"), uiText(t::online), online_),
                     chip(QStringLiteral("gold"), uiText(t::goldOnly), goldOnly_)};
    for (const SortChip& s : kSortChips)
        out.append(chip(QString::fromLatin1(s.id), uiText(s.label), sort_ == QLatin1String(s.id)));
    return out;
}

QString CatalogScreenModel::phase() const {
    // Tested first because a failed search leaves `result_` empty too and would otherwise read as
    // loading.
    if (failed_) return QStringLiteral("failed");
    if (!result_) return QStringLiteral("loading");
    // An ad with no other entries still counts as results.
    return result_->ad || !result_->items.empty() ? QStringLiteral("results") : QStringLiteral("empty");
}

QVariantList CatalogScreenModel::cards() const {
    QVariantList out;
    if (!result_) return out;
    if (result_->ad) out.append(cardOf(*result_->ad, true));
    for (const CatalogEntry& e : result_->items) out.append(cardOf(e, false));
    return out;
}

QVariantMap CatalogScreenModel::texts() const {
    return {{QStringLiteral("title"), uiText(t::findTitle)},     {QStringLiteral("back"), uiText(t::back)},
            {QStringLiteral("failed"), uiText(t::searchFailed)}, {QStringLiteral("empty"), uiText(t::nobody)},
            {QStringLiteral("book"), uiText(t::book)},           {QStringLiteral("message"), uiText(t::message)}};
}

QString CatalogScreenModel::bookingNotice() const { return uiText(t::bookingSoon); }

}  // namespace orvel::social
