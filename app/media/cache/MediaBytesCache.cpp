/*
 * Keeps file bytes in memory as an immutable list behind a shared pointer. Storing and clearing
 * build a new list, swap the pointer and then emit `changed`, so a State taken earlier keeps its
 * contents. Lookups and totals walk the list from the front, which is also where eviction starts.
 */
#include "media/cache/MediaBytesCache.h"

#include <algorithm>
#include <numeric>

namespace orvel::media {

MediaBytesCache::MediaBytesCache() : state_(std::make_shared<const Entries>()) {}

std::optional<QByteArray> MediaBytesCache::lookup(const QString& id) const {
    for (const auto& [key, bytes] : *state_)
        if (key == id) return bytes;
    return std::nullopt;
}

qint64 addEntrySize(qint64 total, const std::pair<QString, QByteArray>& entry) { return total + entry.second.size(); }

qint64 MediaBytesCache::totalBytes() const {
    return std::accumulate(state_->begin(), state_->end(), qint64(0), addEntrySize);
}

void MediaBytesCache::store(const QString& id, QByteArray bytes) {
    Entries next = *state_;
    auto it = std::find_if(next.begin(), next.end(), [&](const auto& e) { return e.first == id; });
    // A replaced entry keeps its place, so storing it again does not make it younger.
    if (it != next.end())
        it->second = std::move(bytes);
    else
        next.emplace_back(id, std::move(bytes));
    qint64 total = std::accumulate(next.begin(), next.end(), qint64(0), addEntrySize);
    for (auto e = next.begin(); e != next.end() && total > kMediaCacheBudget;) {
        // The entry just stored is passed over: with 30 MiB old and 15 MiB new, the old one goes
        // and 15 MiB stays.
        if (e->first == id) {
            ++e;
            continue;
        }
        // Subtracted first, because erase invalidates `e`.
        total -= e->second.size();
        e = next.erase(e);
    }
    state_ = std::make_shared<const Entries>(std::move(next));
    emit changed();
}

void MediaBytesCache::clear() {
    state_ = std::make_shared<const Entries>();
    emit changed();
}

const Provider<std::shared_ptr<MediaBytesCache>> mediaBytesCacheProvider(QStringLiteral("mediaBytesCacheProvider"),
                                                                         [](Ref&) {
                                                                             return std::make_shared<MediaBytesCache>();
                                                                         });

void cacheMediaBytes(ProviderContainer& container, const QString& id, QByteArray bytes) {
    container.read(mediaBytesCacheProvider)->store(id, std::move(bytes));
}

}  // namespace orvel::media
