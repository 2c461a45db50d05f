#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "data/net/Language.h"

namespace orvel::data {

// The business catalog and verification service as its screens call it.

struct CatalogEntry {
    bool ad = false;
    QString badge;  // "gold", "checked" or empty
    std::optional<QString> distance;
    QString id;
    QString name;
    std::optional<QString> nextSlot;
    bool online = false;
    int priceFrom = 0;
    double rating = 0;
    int reviews = 0;
    QString sectorTitle;
    QString sub;
    friend bool operator==(const CatalogEntry&, const CatalogEntry&) = default;
};

struct CatalogSearchResult {
    std::optional<CatalogEntry> ad;
    std::vector<CatalogEntry> items;
};

struct OrgCandidate {
    bool active = true;
    QString form;  // "self_employed", "ip", "ooo"
    std::optional<QString> head;
    QString id;
    QString inn;
    QString name;
    std::optional<QString> registrationNumber;
    QString source;
    friend bool operator==(const OrgCandidate&, const OrgCandidate&) = default;
};

struct BizActivity {
    bool main = false;
    std::optional<QString> code;  // OKVED
    QString sector;
    QString title;
    friend bool operator==(const BizActivity&, const BizActivity&) = default;
};

struct BizVerification {
    QString step;
    QString inn;
    QString badge;
    std::vector<OrgCandidate> candidates;
    std::optional<OrgCandidate> org;
    std::vector<BizActivity> activities;
    std::optional<QString> badgeText;
    std::optional<QString> sector;
    friend bool operator==(const BizVerification&, const BizVerification&) = default;
};

struct BizPlan {
    QString audience;
    QStringList includes;
    QString key;
    int monthRub = 0;
    QString title;
    int yearRub = 0;
    friend bool operator==(const BizPlan&, const BizPlan&) = default;
};

struct PlanOffer {
    std::vector<BizPlan> plans;
    QString recommended;
};

// A verification step refused; its text is shown as it is.
class VerificationError : public std::runtime_error {
public:
    explicit VerificationError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class CatalogApi {
public:
    virtual ~CatalogApi() = default;
    virtual QCoro::Task<CatalogSearchResult> searchCatalog(std::optional<QString> sector, QString text, bool onlineOnly,
                                                           bool goldOnly, QString sort) = 0;
    virtual QCoro::Task<PlanOffer> fetchBizPlans(std::optional<QString> sector, std::optional<QString> form) = 0;
    virtual QCoro::Task<BizVerification> fetchVerification() = 0;
    virtual QCoro::Task<BizVerification> submitInn(QString inn) = 0;
    virtual QCoro::Task<BizVerification> chooseOrg(QString candidateId) = 0;
    virtual QCoro::Task<BizVerification> confirmPerson() = 0;
    virtual QCoro::Task<BizVerification> submitActivity(BizActivity activity, std::optional<QString> licence) = 0;
};

// The 18 sector keys with their titles in the language, in display order.
std::vector<std::pair<QString, QString>> catalogSectors(const QString& languageCode);
// The title of a sector key in the language; none for an unknown key.
std::optional<QString> catalogSectorTitle(const QString& key, const QString& languageCode);
// The four plans start, lite, business and pro, with texts in the language.
std::vector<BizPlan> defaultBizPlans(const QString& languageCode);

// The catalog without a catalog client: sample entries and a local verification sequence from the
// empty state.
class DemoCatalogApi final : public CatalogApi {
public:
    explicit DemoCatalogApi(LanguageSource language = russianLanguage()) : language_(std::move(language)) {}
    // Keeps the sample entries of the requested sector, whichever language their title is in; the
    // other arguments are ignored.
    QCoro::Task<CatalogSearchResult> searchCatalog(std::optional<QString> sector, QString text, bool onlineOnly,
                                                   bool goldOnly, QString sort) override;
    QCoro::Task<PlanOffer> fetchBizPlans(std::optional<QString> sector, std::optional<QString> form) override;
    QCoro::Task<BizVerification> fetchVerification() override;
    // Fails with VerificationError unless the TIN has 10 or 12 digits.
    QCoro::Task<BizVerification> submitInn(QString inn) override;
    // Fails with std::logic_error for an id no candidate has.
    QCoro::Task<BizVerification> chooseOrg(QString candidateId) override;
    QCoro::Task<BizVerification> confirmPerson() override;
    QCoro::Task<BizVerification> submitActivity(BizActivity activity, std::optional<QString> licence) override;

    static std::vector<CatalogEntry> sampleEntries();

private:
    QString lang() const { return language_ ? language_() : QStringLiteral("ru"); }
    LanguageSource language_;
    BizVerification state_;
};

}  // namespace orvel::data
