/*
 * Judges whether a photo qualifies for an unasked fetch and runs that fetch as a coroutine, which
 * ends in the cache or, after a service error, waits and tries again.
 */
#include "media/bubble/PhotoPrefetch.h"

#include "core/async/Spawn.h"
#include "data/net/ApiException.h"
#include "media/MediaLog.h"
#include "media/api/MediaApi.h"
#include "media/cache/MediaBytesCache.h"

namespace orvel::media {

bool shouldPrefetchPhoto(const data::Attachment& attachment, bool alreadyRequested, bool hasMediaService) {
    return !alreadyRequested && attachment.size <= kPrefetchPhotoMaxBytes && hasMediaService;
}

// The attachment and the shared pointers are taken by value because the coroutine outlives the
// call; `timers` is a reference and must last until it ends.
QCoro::Task<> prefetchPhoto(data::Attachment attachment, std::shared_ptr<MediaApi> api,
                            std::shared_ptr<MediaBytesCache> cache, TimerFactory& timers, std::function<bool()> shown) {
    for (int attempt = 0; attempt < kPrefetchAttempts; ++attempt) {
        try {
            QByteArray bytes = co_await api->downloadFile(attachment);
            if (shown()) cache->store(attachment.id, std::move(bytes));
            co_return;
        } catch (const data::ApiException& e) {
            qCInfo(lcMedia) << "photo fetch failed:" << e.code();
        } catch (const std::exception& e) {
            qCWarning(lcMedia) << "photo fetch ended:" << e.what();
            co_return;
        }
        // This stands outside the handlers because C++ forbids co_await in a catch block.
        co_await sleepFor(timers, 1000LL << attempt);
        if (!shown()) co_return;
    }
}

}  // namespace orvel::media
