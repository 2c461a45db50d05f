/*
 * Measures and deletes the share folder on disk without suspending, and relays the memory cache's
 * changes.
 */
#include "media/cache/MediaCacheStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace orvel::media {

// `cache` must not be null and is already moved from in the body, hence `cache_` there.
MediaCacheStore::MediaCacheStore(std::shared_ptr<MediaBytesCache> cache, QString shareFolder)
    : cache_(std::move(cache)), shareFolder_(std::move(shareFolder)) {
    connect(cache_.get(), &MediaBytesCache::changed, this, &MediaCacheStore::memoryChanged);
}

QCoro::Task<qint64> MediaCacheStore::shareFolderSize() {
    qint64 total = 0;
    if (shareFolder_.isEmpty()) co_return total;
    QDirIterator it(shareFolder_, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isFile()) total += std::max<qint64>(0, info.size());
    }
    co_return total;
}

QCoro::Task<> MediaCacheStore::deleteShareFolder() {
    // An empty path would make QDir mean the current directory, and this would delete it.
    if (!shareFolder_.isEmpty()) QDir(shareFolder_).removeRecursively();
    co_return;
}

}  // namespace orvel::media
