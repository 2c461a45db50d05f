#pragma once

#include <stdexcept>

#include "data/demo/CatalogServices.h"
#include "data/net/ApiBody.h"

namespace orvel::social {

// A catalog reply that breaks the reading rules (a value of the wrong type). Not an ApiException:
// the request itself succeeded.
class CatalogFormatError : public std::runtime_error {
public:
    explicit CatalogFormatError(const char* what) : std::runtime_error(what) {}
};

// Readers of the catalog service's replies; each throws CatalogFormatError. Texts that name the
// source fall back to the language current when the reply is read.
data::CatalogEntry catalogEntryFromJson(const data::Json& value);
data::CatalogSearchResult catalogSearchFromJson(const data::Json& body);
data::BizVerification bizVerificationFromJson(const data::Json& body, const QString& languageCode);
data::PlanOffer planOfferFromJson(const data::Json& body);

}  // namespace orvel::social
