#include "core/memory/ResidentPages.h"

#include <QFile>
#include <sys/mman.h>

#include "core/CoreLog.h"
#include "core/async/Clock.h"

namespace orvel {

namespace {

struct Mapping {
    quintptr start = 0;
    quintptr end = 0;
    bool writable = false;
    QString path;
    qint64 residentKiB = 0;
    qint64 anonymousKiB = 0;
};

qint64 fieldKiB(const QByteArray& line) {
    const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
    return value.left(value.indexOf(' ')).toLongLong();
}

// The mappings of /proc/self/smaps whose file lies under `folder`.
std::vector<Mapping> mappingsUnder(const QString& prefix) {
    std::vector<Mapping> found;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return found;
    const QByteArray text = smaps.readAll();
    Mapping* current = nullptr;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty()) continue;
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && line.at(0) != ' ' && !line.left(dash).contains(':')) {
            bool okStart = false, okEnd = false;
            Mapping m;
            m.start = line.left(dash).toULongLong(&okStart, 16);
            m.end = line.mid(dash + 1, space - dash - 1).toULongLong(&okEnd, 16);
            if (okStart && okEnd) {
                // address perms offset device inode path
                const QList<QByteArray> parts = line.simplified().split(' ');
                m.writable = parts.size() > 1 && parts.at(1).contains('w');
                if (parts.size() > 5) m.path = QString::fromUtf8(parts.mid(5).join(' '));
                if (m.path.startsWith(prefix)) {
                    found.push_back(m);
                    current = &found.back();
                } else {
                    current = nullptr;
                }
                continue;
            }
        }
        if (!current) continue;
        if (line.startsWith("Rss:"))
            current->residentKiB = fieldKiB(line);
        else if (line.startsWith("Anonymous:"))
            current->anonymousKiB = fieldKiB(line);
    }
    return found;
}

}  // namespace

qint64 releaseReadOnlyPages(const QString& folder) {
    if (folder.isEmpty()) return 0;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    qint64 releasedKiB = 0;
    for (const Mapping& m : mappingsUnder(prefix)) {
        if (m.writable || m.anonymousKiB > 0 || m.residentKiB == 0) continue;
        // Clean pages of a private file mapping: dropping them loses nothing.
        if (madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED) == 0)
            releasedKiB += m.residentKiB;
    }
    return releasedKiB * 1024;
}

SettledPageRelease::SettledPageRelease(TimerFactory& timers, QString folder)
    : timers_(timers), folder_(std::move(folder)) {}

SettledPageRelease::~SettledPageRelease() = default;

void SettledPageRelease::settle() {
    pending_ = timers_.singleShot(kQuietMs, [this]() { release(); });
}

void SettledPageRelease::release() {
    const qint64 bytes = releaseReadOnlyPages(folder_);
    qCDebug(lcCore) << "released" << bytes / 1024 << "KiB of settled read-only pages";
}

}  // namespace orvel
