#include "core/storage/PrivateFiles.h"

#include <QDir>
#include <QFile>

#include "core/CoreLog.h"

namespace orvel {

bool ensurePrivateDirectory(const QString& path) {
    if (path.isEmpty() || !QDir().mkpath(path)) return false;
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        qCWarning(lcCore) << "the data folder's mode could not be limited to its owner";
    return true;
}

bool restrictToOwner(const QString& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace orvel
