/*
 * Chooses the device-link service according to whether an API client exists.
 */
#include "account/link/DeviceLinkProviders.h"

#include "account/AccountText.h"
#include "account/link/DemoDeviceLinkApi.h"
#include "account/link/LiveDeviceLinkApi.h"
#include "data/net/NetProviders.h"

namespace orvel::account {

const Provider<std::shared_ptr<DeviceLinkApi>> deviceLinkApiProvider(
    QStringLiteral("deviceLinkApiProvider"), [](Ref& ref) -> std::shared_ptr<DeviceLinkApi> {
        // Watching ties the service to the client, so a changed client leads to a new choice. The
        // language is passed as a function, to be asked for later and not fixed here.
        if (std::shared_ptr<data::ApiClient> client = ref.watch(data::apiClientProvider))
            return std::make_shared<LiveDeviceLinkApi>(std::move(client), [] { return accountLanguage(); });
        return std::make_shared<DemoDeviceLinkApi>();
    });

}  // namespace orvel::account
