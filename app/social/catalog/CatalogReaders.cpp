/*
 * Converts catalog service JSON into typed values for search results, verification states and plan
 * offers. The public readers first require an object, then pull fields through small helpers that
 * share one policy. Missing and null fields read as empty, false or zero, while text, number and
 * list fields of the wrong type throw CatalogFormatError. Flags and nested objects are more
 * lenient: a wrong type there counts as absent. Results are built in locals, so an exception
 * leaves the caller with no partly filled value.
 */
#include "social/catalog/CatalogReaders.h"

#include <cmath>

namespace orvel::social {

using data::BizActivity;
using data::BizPlan;
using data::BizVerification;
using data::CatalogEntry;
using data::CatalogSearchResult;
using data::isEnglish;
using data::Json;
using data::OrgCandidate;
using data::PlanOffer;

namespace {

// Returns a pointer into the given JSON, valid only while that object lives and is not modified.
// Null covers both a missing key and an explicit JSON null, so the helpers below need not tell
// them apart.
const Json* field(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Unlike text(), this keeps an absent field distinct from an empty string.
std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) throw CatalogFormatError("catalog: a text field holds another type");
    return QString::fromStdString(value->get<std::string>());
}

QString text(const Json& object, const char* key) { return optionalText(object, key).value_or(QString()); }

// A value that is not a boolean, such as 1 or "true", reads as false and does not throw.
bool flag(const Json& object, const char* key) {
    const Json* value = field(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

double number(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (!value) return 0;
    if (!value->is_number()) throw CatalogFormatError("catalog: a number field holds another type");
    return value->get<double>();
}

int integerPart(const Json& object, const char* key) {
    // Drops the fraction towards zero, so 1499.9 becomes 1499 and -1.5 becomes -1.
    const double n = std::trunc(number(object, key));
    // Checked before the cast because converting a double that does not fit into int is undefined
    // behaviour. The limit of 2e9 lies just under the 32-bit maximum of 2147483647.
    if (!std::isfinite(n) || std::fabs(n) > 2e9) throw CatalogFormatError("catalog: a number out of range");
    return int(n);
}

// The elements of a list that are objects; a missing or null list reads as empty.
std::vector<const Json*> objectsOf(const Json& object, const char* key) {
    // The pointers refer to elements of the passed JSON, which must outlive the returned vector.
    std::vector<const Json*> out;
    const Json* value = field(object, key);
    if (!value) return out;
    if (!value->is_array()) throw CatalogFormatError("catalog: a list field holds another type");
    // Elements that are not objects are skipped, so one stray null does not reject the whole list.
    for (const Json& element : *value)
        if (element.is_object()) out.push_back(&element);
    return out;
}

void requireObject(const Json& body) {
    if (!body.is_object()) throw CatalogFormatError("catalog: the reply is not an object");
}

OrgCandidate candidateFromJson(const Json& value, const QString& languageCode) {
    OrgCandidate c;
    c.id = text(value, "id");
    c.form = text(value, "form");
    c.name = text(value, "name");
    c.inn = text(value, "inn");
    c.registrationNumber = optionalText(value, "ogrn");
    c.active = flag(value, "active");
    c.head = optionalText(value, "head");
    // The language code serves only this fallback; a source named by the server is kept as sent.
    c.source = optionalText(value, "source")
                   .value_or(isEnglish(languageCode) ? QStringLiteral("Tax Service (FNS)") : QStringLiteral("ФНС"));
    return c;
}

BizActivity activityFromJson(const Json& value) {
    BizActivity a;
    a.code = optionalText(value, "okved");
    a.sector = text(value, "sector");
    a.title = text(value, "title");
    a.main = flag(value, "main");
    return a;
}

}  // namespace

CatalogEntry catalogEntryFromJson(const Json& value) {
    requireObject(value);
    CatalogEntry e;
    e.ad = flag(value, "ad");
    e.badge = text(value, "badge");
    e.distance = optionalText(value, "distance");
    e.id = text(value, "id");
    e.name = text(value, "name");
    e.nextSlot = optionalText(value, "next_slot");
    e.online = flag(value, "online");
    e.priceFrom = integerPart(value, "price_from");
    e.rating = number(value, "rating");
    e.reviews = integerPart(value, "reviews");
    e.sectorTitle = text(value, "sector_title");
    e.sub = text(value, "sub");
    return e;
}

CatalogSearchResult catalogSearchFromJson(const Json& body) {
    requireObject(body);
    CatalogSearchResult result;
    // An ad of another type is ignored, but an ad that is an object is held to the same field
    // checks as the items, and a bad field in it fails the whole result.
    if (const Json* ad = field(body, "ad"); ad && ad->is_object()) result.ad = catalogEntryFromJson(*ad);
    for (const Json* item : objectsOf(body, "items")) result.items.push_back(catalogEntryFromJson(*item));
    return result;
}

BizVerification bizVerificationFromJson(const Json& body, const QString& languageCode) {
    requireObject(body);
    BizVerification v;
    v.step = text(body, "step");
    v.inn = text(body, "inn");
    v.badge = text(body, "badge");
    for (const Json* c : objectsOf(body, "candidates")) v.candidates.push_back(candidateFromJson(*c, languageCode));
    // Without an organisation object v.org stays unset, which the verification screen treats as no
    // known legal form.
    if (const Json* org = field(body, "org"); org && org->is_object()) v.org = candidateFromJson(*org, languageCode);
    for (const Json* a : objectsOf(body, "activities")) v.activities.push_back(activityFromJson(*a));
    v.badgeText = optionalText(body, "badge_text");
    v.sector = optionalText(body, "sector");
    (void)optionalText(body, "plan");  // not used, but held to the same types
    return v;
}

PlanOffer planOfferFromJson(const Json& body) {
    requireObject(body);
    PlanOffer offer;
    for (const Json* p : objectsOf(body, "plans")) {
        BizPlan plan;
        plan.audience = text(*p, "for");
        // A missing or null list leaves the plan with no entries, but any other type that is not a
        // list is rejected.
        if (const Json* includes = field(*p, "includes")) {
            if (!includes->is_array()) throw CatalogFormatError("catalog: includes is not a list");
            // Entries that are not strings are kept as their JSON text, so 3 becomes "3" and null
            // becomes "null"; objectsOf() would have dropped them.
            for (const Json& item : *includes)
                plan.includes << (item.is_string() ? QString::fromStdString(item.get<std::string>())
                                                   : QString::fromStdString(item.dump()));
        }
        plan.key = text(*p, "key");
        plan.monthRub = integerPart(*p, "month_rub");
        plan.title = text(*p, "title");
        plan.yearRub = integerPart(*p, "year_rub");
        offer.plans.push_back(std::move(plan));
    }
    // The fallback applies to a missing or null field only; an empty string from the server is
    // kept. Nothing here checks that the key matches one of the plans read above.
    offer.recommended = optionalText(body, "recommended").value_or(QStringLiteral("lite"));
    return offer;
}

}  // namespace orvel::social
