// The in-memory bytes cache: first in, first out within 40 MiB; the storage tile's view of it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "media/cache/MediaBytesCache.h"
#include "media/cache/MediaCacheStore.h"
#include "support/AwaitTask.h"

namespace orvel::media {
namespace {

// Fills the bytes cache in a known order and checks which entries remain, then checks the store
// that reports and clears this cache together with a folder on disk. The cache holds entries in
// the order their ids first came and drops from the front when over budget. The store passes the
// cache's change signal on, while the folder is measured and deleted by awaited tasks.
constexpr qsizetype kMiB = 1024 * 1024;

QStringList idsOf(const MediaBytesCache& cache) {
    QStringList out;
    for (const auto& [id, bytes] : *cache.state()) out << id;
    return out;
}

TEST(MediaBytesCache, EvictionOrderTable) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> stores;  // id, MiB
        QStringList kept;
    };
    // 30 + 20 = 50 MiB is over 40, so "a" goes and 20 remain; 10 + 10 + 10 + 15 = 45 drops to 35
    // with the first gone. "big" pushes out both others and stays although 50 is still over, as
    // the newest entry isn't evicted.
    const Case cases[] = {
        {"30 then 20 evicts the first", {{"a", 30}, {"b", 20}}, {"b"}},
        {"10, 10, 10 then 15 evicts only the first", {{"a", 10}, {"b", 10}, {"c", 10}, {"d", 15}}, {"b", "c", "d"}},
        {"one entry over the budget stays alone", {{"a", 5}, {"b", 5}, {"big", 50}}, {"big"}},
        {"the same id keeps its place", {{"a", 1}, {"b", 1}, {"a", 2}}, {"a", "b"}},
        {"exactly the budget stays", {{"a", 20}, {"b", 20}}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaBytesCache cache;
        int changes = 0;
        QObject::connect(&cache, &MediaBytesCache::changed, [&] { ++changes; });
        for (const auto& [id, mib] : c.stores) cache.store(QString::fromLatin1(id), QByteArray(mib * kMiB, 'x'));
        EXPECT_EQ(idsOf(cache), c.kept);
        // One signal per store, with evictions and replacements included in it.
        EXPECT_EQ(changes, int(c.stores.size()));
    }
    MediaBytesCache cache;
    cache.store(QStringLiteral("a"), QByteArray("old"));
    // Holds on to the published map, so the later store has to build a new one and leave this
    // snapshot as it was.
    const MediaBytesCache::State before = cache.state();
    cache.store(QStringLiteral("a"), QByteArray("new"));
    EXPECT_EQ(cache.lookup(QStringLiteral("a")), QByteArray("new"));
    EXPECT_EQ(before->front().second, QByteArray("old")) << "a change publishes a new map";
    EXPECT_FALSE(cache.lookup(QStringLiteral("missing")));
}

TEST(MediaCacheStore, CountsTheFolderAndMemoryAndClearsBoth) {
    QTemporaryDir dir;
    const QString share = dir.filePath(QStringLiteral("orvel_share"));
    // The file lies one level down, so its 3000 bytes count only if subfolders are walked; the
    // link adds the same 3000 again.
    QDir().mkpath(share + QStringLiteral("/sub"));
    QFile file(share + QStringLiteral("/sub/a.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'x'));
    file.close();
    QFile::link(share + QStringLiteral("/sub/a.bin"), share + QStringLiteral("/link.bin"));
    QFile::link(share + QStringLiteral("/gone"), share + QStringLiteral("/broken.bin"));

    auto cache = std::make_shared<MediaBytesCache>();
    MediaCacheStore store(cache, share);
    int announced = 0;
    QObject::connect(&store, &account::MediaCacheAccess::memoryChanged, [&] { ++announced; });
    cache->store(QStringLiteral("p"), QByteArray(100, 'p'));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(store.memoryBytes(), 100);
    EXPECT_EQ(test::awaitTask(store.shareFolderSize()), 6000) << "a link lists as its file; a broken one adds nothing";

    test::awaitTask(store.deleteShareFolder());
    store.clearMemory();
    EXPECT_EQ(test::awaitTask(store.shareFolderSize()), 0);
    EXPECT_EQ(store.memoryBytes(), 0);
    test::awaitTask(store.deleteShareFolder());  // a missing folder is no failure
}

}  // namespace
}  // namespace orvel::media
