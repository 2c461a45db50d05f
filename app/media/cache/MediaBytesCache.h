#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/providers/Providers.h"

namespace orvel::media {

inline constexpr qint64 kMediaCacheBudget = 40LL * 1024 * 1024;

// File id to bytes in order of first storage, held in memory within a byte budget; the oldest
// entries go first, and an entry larger than the budget stays alone. Each change publishes a new map.
class MediaBytesCache : public QObject {
    Q_OBJECT
public:
    using Entries = std::vector<std::pair<QString, QByteArray>>;
    using State = std::shared_ptr<const Entries>;

    MediaBytesCache();

    State state() const { return state_; }
    // None when the id is not cached.
    std::optional<QByteArray> lookup(const QString& id) const;
    qint64 totalBytes() const;
    void store(const QString& id, QByteArray bytes);
    void clear();

signals:
    void changed();

private:
    State state_;
};

// The running total plus the entry's byte length.
qint64 addEntrySize(qint64 total, const std::pair<QString, QByteArray>& entry);

extern const Provider<std::shared_ptr<MediaBytesCache>> mediaBytesCacheProvider;

// Stores the bytes in the application's cache and trims it.
void cacheMediaBytes(ProviderContainer& container, const QString& id, QByteArray bytes);

}  // namespace orvel::media
