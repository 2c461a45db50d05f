#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

#include "core/async/Clock.h"
#include "data/store/Attachment.h"

namespace orvel::media {

class MediaApi;
class MediaBytesCache;

// Photos up to this size are fetched by their bubble on their own.
inline constexpr qint64 kPrefetchPhotoMaxBytes = 5LL * 1024 * 1024;
inline constexpr int kPrefetchAttempts = 3;

// Whether a bubble fetches this photo itself: not yet asked, at most 5 MiB, and a media service.
bool shouldPrefetchPhoto(const data::Attachment& attachment, bool alreadyRequested, bool hasMediaService);

// Up to three downloads, 1 s, 2 s and 4 s apart after a service error; the bytes go into the cache
// only while `shown` says the bubble is still there. Other failures end it at once.
QCoro::Task<> prefetchPhoto(data::Attachment attachment, std::shared_ptr<MediaApi> api,
                            std::shared_ptr<MediaBytesCache> cache, TimerFactory& timers, std::function<bool()> shown);

}  // namespace orvel::media
