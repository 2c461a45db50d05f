/*
 * Finds the program's file mappings in smaps and tells the kernel to drop the pages of those that
 * are read-only and hold no private copies. SettledPageRelease delays this work: each settle()
 * restarts one timer, and the release runs when it fires.
 */
#include "core/memory/ResidentPages.h"

#include <QFile>
#include <algorithm>
#include <sys/mman.h>

#include "core/CoreLog.h"
#include "core/async/Clock.h"

namespace orvel {

namespace {

struct Mapping {
    quintptr start = 0;
    quintptr end = 0;
    bool writable = false;
    qint64 residentKiB = 0;
    qint64 anonymousKiB = 0;
};

qint64 fieldKiB(QByteArrayView line) {
    // "Rss:      12 kB" is cut after the colon and trimmed to "12 kB", then read up to the space
    // as 12.
    const QByteArrayView value = line.sliced(line.indexOf(':') + 1).trimmed();
    const qsizetype unit = value.indexOf(' ');
    return (unit < 0 ? value : value.first(unit)).toLongLong();
}

// The mappings of /proc/self/smaps whose file lies under `prefix`, read a line at a time (the whole
// text runs to megabytes).
std::vector<Mapping> mappingsUnder(const QString& prefix) {
    std::vector<Mapping> found;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return found;
    const QByteArray prefixBytes = prefix.toUtf8();
    char buffer[4096];
    bool inside = false;
    qint64 length;
    while ((length = smaps.readLine(buffer, sizeof buffer)) > 0) {
        const QByteArrayView line(buffer, length);
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        // In a header such as "7f00-7f80 r-xp 0 08:01 5 /opt/a" the first colon follows the first
        // space; in a field such as "Rss: 12 kB" it comes before.
        const qsizetype colon = line.indexOf(':');
        // A mapping's first line: start-end perms offset device inode path
        if (dash > 0 && space > dash && (colon < 0 || colon > space)) {
            // Cleared first, so the fields of a skipped mapping are not credited to the last one
            // kept; it also guarantees that found.back() exists below.
            inside = false;
            const qsizetype path = line.indexOf('/');
            if (path < 0 || !line.sliced(path).startsWith(prefixBytes)) continue;
            bool okStart = false, okEnd = false;
            Mapping m;
            m.start = line.first(dash).toULongLong(&okStart, 16);
            m.end = line.sliced(dash + 1, space - dash - 1).toULongLong(&okEnd, 16);
            m.writable = line.sliced(space + 1, std::min<qsizetype>(4, line.size() - space - 1)).contains('w');
            if (!okStart || !okEnd) continue;
            found.push_back(m);
            inside = true;
            continue;
        }
        if (!inside) continue;
        if (line.startsWith("Rss:"))
            found.back().residentKiB = fieldKiB(line);
        else if (line.startsWith("Anonymous:"))
            found.back().anonymousKiB = fieldKiB(line);
    }
    return found;
}

}  // namespace

qint64 releaseReadOnlyPages(const QString& folder) {
    if (folder.isEmpty()) return 0;
    // The closing slash keeps "/opt/app" from matching "/opt/app2/lib.so".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    qint64 releasedKiB = 0;
    for (const Mapping& m : mappingsUnder(prefix)) {
        // Anonymous pages are private copies that differ from the file, so dropping them would
        // lose their contents.
        if (m.writable || m.anonymousKiB > 0 || m.residentKiB == 0) continue;
        // Clean pages of a private file mapping: dropping them loses nothing.
        if (madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED) == 0)
            releasedKiB += m.residentKiB;
    }
    return releasedKiB * 1024;
}

SettledPageRelease::SettledPageRelease(TimerFactory& timers, QString folder)
    : timers_(timers), folder_(std::move(folder)) {}

// Defined here because unique_ptr needs the complete TimerHandle to delete it, and the header only
// declares that class.
SettledPageRelease::~SettledPageRelease() = default;

void SettledPageRelease::settle() {
    // Replacing the handle drops the earlier wait, so the quiet period starts over.
    pending_ = timers_.singleShot(kQuietMs, [this]() { release(); });
}

void SettledPageRelease::release() {
    const qint64 bytes = releaseReadOnlyPages(folder_);
    qCDebug(lcCore) << "released" << bytes / 1024 << "KiB of settled read-only pages";
}

}  // namespace orvel
