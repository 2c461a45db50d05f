/*
 * Builds the feed client out of two API clients and the media API, and yields null as long as one
 * of them is missing. Code that reads or listens to the provider therefore has to handle null,
 * which the feed tab takes as its cue for the sample face.
 */
#include "social/feed/FeedProviders.h"

#include "data/net/NetProviders.h"
#include "media/api/MediaProviders.h"

namespace orvel::social {

const Provider<std::shared_ptr<FeedApi>> feedApiProvider(QStringLiteral("feedApiProvider"),
                                                         [](Ref& ref) -> std::shared_ptr<FeedApi> {
                                                             // All three are watched before the null check, so
                                                             // the provider depends on each of them even when an
                                                             // earlier one is null.
                                                             auto feed = ref.watch(data::messagesApiClientProvider);
                                                             auto identity = ref.watch(data::apiClientProvider);
                                                             auto media = ref.watch(media::mediaApiProvider);
                                                             if (!feed || !identity || !media) return nullptr;
                                                             return std::make_shared<FeedApi>(std::move(feed),
                                                                                              std::move(identity),
                                                                                              std::move(media));
                                                         });

}  // namespace orvel::social
