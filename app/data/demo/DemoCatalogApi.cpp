/*
 * Serves a fixed catalog and plan list, and plays a business verification through as a small state
 * machine held in state_. The steps run submitInn, chooseOrg, confirmPerson, submitActivity; each
 * builds a whole new state from the parts it keeps and returns a copy, which fetchVerification can
 * hand out again later. Texts are put into the current language when a step runs, so a stored
 * state keeps the language it was made in. Only chooseOrg depends on the step before it to
 * succeed, because it looks its id up among the candidates submitInn left.
 */
#include "data/demo/CatalogServices.h"

#include <QRegularExpression>

#include "data/net/Language.h"

namespace orvel::data {
namespace {

struct SectorText {
    const char* key;
    const char* russian;
    const char* english;
};

// The order here is the display order. searchCatalog compares these titles with the sectorTitle of
// the sample entries, so a Russian title changed here must be changed in sampleEntries too, or
// that entry drops out of its sector.
constexpr SectorText kSectors[] = {
    {"beauty", "Красота", "Beauty"},
    {"sport", "Спорт и тренеры", "Sports & coaches"},
    {"education", "Педагоги и обучение", "Tutors & education"},
    {"freelance", "Фрилансеры", "Freelancers"},
    {"health", "Врачи и психологи", "Doctors & therapists"},
    {"repair", "Ремонт и мастера", "Repairs & handymen"},
    {"photo", "Фото и видео", "Photo & video"},
    {"events", "События", "Events"},
    {"law", "Юристы и бухгалтеры", "Lawyers & accountants"},
    {"food", "Рестораны и кафе", "Restaurants & cafés"},
    {"shop", "Магазины", "Shops"},
    {"auto", "Авто", "Auto"},
    {"realty", "Недвижимость", "Real estate"},
    {"travel", "Туризм", "Travel"},
    {"pets", "Животные", "Pets"},
    {"kids", "Дети и кружки", "Kids & clubs"},
    {"transport", "Перевозки", "Transport"},
    {"other", "Другое", "Other"},
};

}  // namespace

std::vector<std::pair<QString, QString>> catalogSectors(const QString& languageCode) {
    std::vector<std::pair<QString, QString>> out;
    for (const SectorText& s : kSectors)
        out.emplace_back(QString::fromLatin1(s.key), pickText(languageCode, s.russian, s.english));
    return out;
}

// The key must match exactly, case included: "beauty" is found, "Beauty" is not.
std::optional<QString> catalogSectorTitle(const QString& key, const QString& languageCode) {
    for (const SectorText& s : kSectors)
        if (key == QLatin1String(s.key)) return pickText(languageCode, s.russian, s.english);
    return std::nullopt;
}

// The values follow the field order of BizPlan: audience, includes, key, monthRub, title, yearRub.
// Both prices are plain ints with the title between them, so a swap would still compile. A year
// costs ten months in each plan, such as 590 and 5900. The keys don't depend on the language, and
// fetchBizPlans names "lite" as the recommended one, so that key must stay in the list.
std::vector<BizPlan> defaultBizPlans(const QString& l) {
    return {
        {pickText(l, "Попробовать", "To try it out"),
         {pickText(l, "серая отметка «Проверен»", "grey “Verified” badge"),
          pickText(l, "до 30 записей в месяц", "up to 30 bookings a month")},
         QStringLiteral("start"),
         0,
         pickText(l, "Старт", "Start"),
         0},
        {pickText(l, "Самозанятый мастер, педагог, фрилансер", "Self-employed pros, tutors, freelancers"),
         {pickText(l, "золотая галочка", "gold check mark"), pickText(l, "запись без лимита", "unlimited bookings"),
          pickText(l, "видеоуроки до 10 человек", "video lessons for up to 10 people")},
         QStringLiteral("lite"),
         590,
         pickText(l, "Лайт", "Lite"),
         5900},
        {pickText(l, "Студия, салон, ИП с командой", "Studio, salon, sole trader with a team"),
         {pickText(l, "до 5 мастеров", "up to 5 specialists"),
          pickText(l, "ИИ записывает в окна", "AI fills your free slots")},
         QStringLiteral("business"),
         1490,
         pickText(l, "Бизнес", "Business"),
         14900},
        {pickText(l, "Сеть, филиалы, школа", "Chains, branches, schools"),
         {pickText(l, "до 20 мастеров", "up to 20 specialists"),
          pickText(l, "продвижение 1 000 ₽ в месяц", "₽1,000 promotion budget a month")},
         QStringLiteral("pro"),
         3990,
         pickText(l, "Про", "Pro"),
         39900},
    };
}

// Filled by position: the first bool is ad and the one after nextSlot is online. The names and
// titles stay Russian whatever the language, which is why searchCatalog can't compare with the
// current language alone.
std::vector<CatalogEntry> DemoCatalogApi::sampleEntries() {
    return {
        {false, "gold", QStringLiteral("650 м"), "a", QStringLiteral("Мастер Алина Морозова"),
         QStringLiteral("Сегодня 18:30"), false, 1800, 4.9, 112, QStringLiteral("Красота"), QStringLiteral("Маникюр")},
        {false, "gold", std::nullopt, "e", QStringLiteral("Ольга Белова, английский"), QStringLiteral("Завтра 10:00"),
         true, 1500, 4.95, 120, QStringLiteral("Педагоги и обучение"), QStringLiteral("Английский, онлайн")},
        {false, "checked", std::nullopt, "f", QStringLiteral("Дизайнер Кирилл Орлов"), std::nullopt, true, 5000, 4.7,
         31, QStringLiteral("Фрилансеры"), QStringLiteral("Логотипы и сайты")},
    };
}

QCoro::Task<CatalogSearchResult> DemoCatalogApi::searchCatalog(std::optional<QString> sector, QString, bool, bool,
                                                               QString) {
    // The samples carry Russian titles; the key's title in either language matches them.
    CatalogSearchResult result;
    std::optional<QString> russian, english;
    if (sector) {
        // Both lookups scan the same table, so they succeed or fail together. That is why the loop
        // below tests only russian before it reads english.
        russian = catalogSectorTitle(*sector, QStringLiteral("ru"));
        english = catalogSectorTitle(*sector, QStringLiteral("en"));
    }
    // The temporary list lives until the loop ends, so its entries can be moved out. Without a
    // sector the three samples pass; "beauty" becomes "Красота" and keeps entry "a"; an unknown
    // key keeps none.
    for (CatalogEntry& entry : sampleEntries())
        if (!sector || (russian && (entry.sectorTitle == *russian || entry.sectorTitle == *english)))
            result.items.push_back(std::move(entry));
    co_return result;
}

QCoro::Task<PlanOffer> DemoCatalogApi::fetchBizPlans(std::optional<QString>, std::optional<QString>) {
    co_return PlanOffer{defaultBizPlans(lang()), QStringLiteral("lite")};
}

QCoro::Task<BizVerification> DemoCatalogApi::fetchVerification() {
    BizVerification copy = state_;
    co_return copy;
}

// Spaces around the number are dropped before the test, so " 7701234567 " passes. The error is
// thrown before state_ is touched, so a mistyped number leaves an earlier verification as it was.
QCoro::Task<BizVerification> DemoCatalogApi::submitInn(QString inn) {
    static const QRegularExpression tin(QStringLiteral("^\\d{10}$|^\\d{12}$"));
    const QString t = inn.trimmed();
    const QString l = lang();
    if (!tin.match(t).hasMatch())
        throw VerificationError(
            pickText(l, "Проверьте ИНН: 10 цифр у организации, 12 — у ИП и самозанятого",
                     "Check the TIN: 10 digits for a company, 12 for a sole trader or self-employed person"));
    const QString registry = pickText(l, "ФНС: ЕГРЮЛ/ЕГРИП", "Tax Service: business registry");
    std::vector<OrgCandidate> candidates;
    // The pattern has let through only 12 or 10 digits, so the other branch means 10. A 12-digit
    // number yields two candidates with the same TIN; the form in front of it, as in
    // "ip:123456789012", keeps their ids apart for chooseOrg.
    if (t.size() == 12) {
        candidates.push_back(
            {true, QStringLiteral("self_employed"), std::nullopt, QStringLiteral("self_employed:") + t, t,
             pickText(l, "Самозанятый", "Self-employed"), std::nullopt,
             pickText(l, "ФНС: проверка статуса самозанятого", "Tax Service: self-employed status check")});
        candidates.push_back({true, QStringLiteral("ip"), QStringLiteral("Морозова Алина Сергеевна"),
                              QStringLiteral("ip:") + t, t, QStringLiteral("ИП Морозова Алина Сергеевна"),
                              QStringLiteral("324774600123456"), registry});
    } else {
        candidates.push_back({true, QStringLiteral("ooo"), QStringLiteral("Белова Ольга Николаевна"),
                              QStringLiteral("ooo:") + t, t, QStringLiteral("ООО «Школа Лингва»"),
                              QStringLiteral("1217700123456"), registry});
    }
    // Replacing the whole state also clears the organisation, activities and badge of an earlier
    // run, so entering a number again starts over.
    state_ = BizVerification{QStringLiteral("choose_org"),
                             t,
                             QString(),
                             std::move(candidates),
                             std::nullopt,
                             {},
                             std::nullopt,
                             std::nullopt};
    BizVerification copy = state_;
    co_return copy;
}

// The candidates are gone once one is chosen, so a second choice fails until submitInn has run
// again.
QCoro::Task<BizVerification> DemoCatalogApi::chooseOrg(QString candidateId) {
    auto it = std::find_if(state_.candidates.begin(), state_.candidates.end(),
                           [&](const OrgCandidate& c) { return c.id == candidateId; });
    if (it == state_.candidates.end()) throw std::logic_error("No element");
    const OrgCandidate org = *it;
    // The right side is built in full before the assignment, so state_.inn can still be read here.
    state_ = BizVerification{
        QStringLiteral("confirm_person"), state_.inn, QString(), {}, org, {}, std::nullopt, std::nullopt};
    BizVerification copy = state_;
    co_return copy;
}

// Self-employed people have no activity codes, so they get three sectors to pick from, none marked
// main. Other forms, and a state without an organisation, get two coded activities with the main
// one first.
QCoro::Task<BizVerification> DemoCatalogApi::confirmPerson() {
    const QString l = lang();
    std::vector<BizActivity> activities;
    if (state_.org && state_.org->form == QLatin1String("self_employed")) {
        activities = {{false, std::nullopt, QStringLiteral("beauty"), pickText(l, "Красота", "Beauty")},
                      {false, std::nullopt, QStringLiteral("education"),
                       pickText(l, "Педагоги и обучение", "Tutors & education")},
                      {false, std::nullopt, QStringLiteral("freelance"), pickText(l, "Фрилансеры", "Freelancers")}};
    } else {
        activities = {{true, QStringLiteral("85.41"), QStringLiteral("education"),
                       pickText(l, "85.41 · Педагоги и обучение", "85.41 · Tutors & education")},
                      {false, QStringLiteral("96.02"), QStringLiteral("beauty"),
                       pickText(l, "96.02 · Красота", "96.02 · Beauty")}};
    }
    state_ = BizVerification{QStringLiteral("choose_activity"),
                             state_.inn,
                             QString(),
                             {},
                             state_.org,
                             std::move(activities),
                             std::nullopt,
                             std::nullopt};
    BizVerification copy = state_;
    co_return copy;
}

// A licence is asked for only when a company ("ooo") picks education; other pairs finish at once
// with the "checked" badge. The activity is taken as passed, without looking it up among those
// offered.
QCoro::Task<BizVerification> DemoCatalogApi::submitActivity(BizActivity activity, std::optional<QString> licence) {
    const bool needsLicence =
        activity.sector == QLatin1String("education") && state_.org && state_.org->form == QLatin1String("ooo");
    // Built beside state_ rather than in it, because the last branch still needs the old
    // activities. The chosen sector is kept whatever the outcome.
    BizVerification next{QString(), state_.inn, QString(), {}, state_.org, {}, std::nullopt, activity.sector};
    if (!needsLicence) {
        next.step = QStringLiteral("done");
        next.badge = QStringLiteral("checked");
        next.badgeText = pickText(lang(), "ИНН проверен ФНС, личность подтверждена",
                                  "TIN verified by the Tax Service, identity confirmed");
    } else if (licence && !licence->isEmpty()) {
        // The licence text only decides the branch; it is not stored in the state.
        next.step = QStringLiteral("moderation");
    } else {
        // The activities stay available so that one can be submitted again with a licence: a
        // 10-digit TIN with education goes to "license" first, then to "moderation" once a licence
        // is given.
        next.step = QStringLiteral("license");
        next.activities = state_.activities;
    }
    state_ = std::move(next);
    BizVerification copy = state_;
    co_return copy;
}

}  // namespace orvel::data
