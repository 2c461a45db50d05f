/*
 * Limits the data folder and the files in it to their owner through permission bits, where a
 * folder also needs the execute bit to be entered.
 */
#include "core/storage/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/CoreLog.h"

namespace orvel {

bool ensurePrivateDirectory(const QString& path) {
    if (path.isEmpty() || !QDir().mkpath(path)) return false;
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        qCWarning(lcCore) << "the data folder's mode could not be limited to its owner";
    return true;
}

void restrictFilesToOwner(const QString& path) {
    const QFileInfoList files = QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        // Qt reports the current user's rights beside the owner's, so a 0600 file of this user
        // shows both pairs and is skipped. A 0644 file adds group and other read bits, fails the
        // comparison and is restricted.
        if (file.permissions() ==
            (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser))
            continue;
        if (!restrictToOwner(file.absoluteFilePath()))
            qCWarning(lcCore) << "a file in the data folder could not be limited to its owner";
    }
}

bool restrictToOwner(const QString& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace orvel
