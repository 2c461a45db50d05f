/*
 * Renames a damaged database file and its companions to one free name built from a UTC time stamp.
 * The target is settled before anything moves, then the companions go, and the database file goes
 * last. A rename that fails ends the run with DataFolderError.
 */
#include "data/store/SetAside.h"

#include <QFile>
#include <QFileInfo>

#include "data/store/StoreErrors.h"

namespace orvel::data {
namespace {

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// A name also counts as taken when just a companion lies there, so a stray log never ends up
// beside the moved database.
bool taken(const QString& path) {
    if (QFileInfo::exists(path)) return true;
    for (const char* suffix : kCompanions)
        if (QFileInfo::exists(path + QLatin1String(suffix))) return true;
    return false;
}

}  // namespace

QString setDatabaseAside(const QString& path, const QDateTime& now) {
    if (!QFileInfo::exists(path)) return {};
    QString base = path;
    // "a.db" gives "a-damaged-20250102-030405.db"; a path with another ending is kept whole before
    // the suffix.
    if (base.endsWith(QLatin1String(".db"))) base.chop(3);
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base + QStringLiteral("-damaged-") + stamp + QStringLiteral(".db");
    for (int n = 2; taken(target); ++n)
        target = base + QStringLiteral("-damaged-") + stamp + u'-' + QString::number(n) + QStringLiteral(".db");
    // The companions first: a file left behind under the old name would be read with the new one.
    for (const char* suffix : kCompanions) {
        const QString from = path + QLatin1String(suffix);
        if (QFileInfo::exists(from) && !QFile::rename(from, target + QLatin1String(suffix)))
            throw DataFolderError(QStringLiteral("A file beside the damaged database cannot be moved"));
    }
    if (!QFile::rename(path, target)) throw DataFolderError(QStringLiteral("The damaged database cannot be moved"));
    return target;
}

}  // namespace orvel::data
