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
CatalogEntry catalogEntryFromJson(const Json& value);
CatalogSearchResult catalogSearchFromJson(const Json& body);
BizVerification bizVerificationFromJson(const Json& body, const QString& languageCode);
PlanOffer planOfferFromJson(const Json& body);

}  // namespace orvel::social
