/*
 * Keeps each sent file as one file named by its id, with keep and read both going through pathOf.
 * An unusable id or an empty folder setting gives an empty path there, which keep reports as false
 * and read as none. A write replaces the file whole on commit, so a failed one leaves the earlier
 * copy.
 */
#include "media/cache/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "core/storage/PreferencesStore.h"
#include "media/MediaLog.h"

namespace orvel::media {

namespace {

bool plainName(const QString& id) {
    if (id.isEmpty() || id.size() > 128) return false;
    // Dots and separators fail, so an id such as "../a" cannot name a path outside the folder.
    for (const QChar c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_') return false;
    return true;
}

}  // namespace

OwnFiles::OwnFiles(QString folder) : folder_(std::move(folder)) {}

QString OwnFiles::pathOf(const QString& id) const {
    if (folder_.isEmpty() || !plainName(id)) return {};
    return QDir(folder_).filePath(id);
}

bool OwnFiles::keep(const QString& id, const QByteArray& bytes) {
    const QString path = pathOf(id);
    if (path.isEmpty() || !QDir().mkpath(folder_)) return false;
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Narrowed before any of the bytes are written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcMedia) << "an own file could not be kept:" << file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> OwnFiles::read(const QString& id) const {
    const QString path = pathOf(id);
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read that broke off gives none, not a partial file.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

const Provider<std::shared_ptr<OwnFiles>> ownFilesProvider(QStringLiteral("ownFilesProvider"), [](Ref&) {
    return std::make_shared<OwnFiles>(QDir(PreferencesStore::dataDirectory()).filePath(QStringLiteral("own-files")));
});

}  // namespace orvel::media
