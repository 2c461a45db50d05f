/*
 * Builds the media service client on top of the API client's provider, passing a missing client on
 * as null, so users of this provider must check for it.
 */
#include "media/api/MediaProviders.h"

#include "data/net/NetProviders.h"

namespace orvel::media {

const Provider<std::shared_ptr<MediaApi>> mediaApiProvider(QStringLiteral("mediaApiProvider"),
                                                           [](Ref& ref) -> std::shared_ptr<MediaApi> {
                                                               std::shared_ptr<data::ApiClient> client =
                                                                   ref.watch(data::mediaApiClientProvider);
                                                               // MediaApi calls through its client without a null
                                                               // check, so none is built around an empty pointer.
                                                               if (!client) return nullptr;
                                                               return std::make_shared<MediaApi>(std::move(client));
                                                           });

}  // namespace orvel::media
