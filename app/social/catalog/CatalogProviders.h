#pragma once

#include <memory>

#include "core/providers/Providers.h"
#include "data/demo/CatalogServices.h"

namespace orvel::data {
class ApiClient;
}

namespace orvel::social {

// The catalog service's client; none without a server or a signed-in identity.
extern const Provider<std::shared_ptr<data::ApiClient>> catalogApiClientProvider;
// The live catalog over that client, or the demo twin (starting from an empty verification).
extern const Provider<std::shared_ptr<data::CatalogApi>> catalogApiProvider;

}  // namespace orvel::social
