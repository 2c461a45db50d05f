#pragma once

#include <memory>

#include "account/settings/SettingsServices.h"
#include "media/cache/MediaBytesCache.h"

namespace orvel::media {

// The storage tile's view of the media cache: the share folder on disk and the in-memory bytes.
class MediaCacheStore final : public account::MediaCacheAccess {
public:
    MediaCacheStore(std::shared_ptr<MediaBytesCache> cache, QString shareFolder);

    // Links are followed; a broken link or an unreadable length counts as 0.
    QCoro::Task<qint64> shareFolderSize() override;
    QCoro::Task<> deleteShareFolder() override;
    qint64 memoryBytes() const override { return cache_->totalBytes(); }
    void clearMemory() override { cache_->clear(); }

private:
    std::shared_ptr<MediaBytesCache> cache_;
    QString shareFolder_;
};

}  // namespace orvel::media
