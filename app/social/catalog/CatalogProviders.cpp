/*
 * Chooses between the live catalog and its demo twin. The catalog provider watches the client
 * provider: a non-null client is wrapped in the HTTP implementation, a null one selects the demo.
 */
#include "social/catalog/CatalogProviders.h"

#include "core/text/AppStrings.h"
#include "data/net/NetProviders.h"
#include "social/catalog/HttpCatalogApi.h"

namespace orvel::social {

using data::ApiClient;
using data::apiClientContext;
using data::CatalogApi;
using data::createCatalogApiClient;
using data::DemoCatalogApi;
using data::ownedByBuild;

const Provider<std::shared_ptr<ApiClient>> catalogApiClientProvider(
    QStringLiteral("catalogApiClientProvider"),
    [](Ref& ref) { return ownedByBuild(ref, createCatalogApiClient(apiClientContext(ref))); });

const Provider<std::shared_ptr<CatalogApi>> catalogApiProvider(
    QStringLiteral("catalogApiProvider"), [](Ref& ref) -> std::shared_ptr<CatalogApi> {
        // Uses watch, so a change of the client rebuilds the catalog on top of the new one.
        if (std::shared_ptr<ApiClient> client = ref.watch(catalogApiClientProvider))
            return std::make_shared<HttpCatalogApi>(std::move(client));
        // The demo receives a function, not a fixed locale name, so each call yields the language
        // current at that moment.
        return std::make_shared<DemoCatalogApi>([] { return AppStrings::current().localeName(); });
    });

}  // namespace orvel::social
