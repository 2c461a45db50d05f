#include "account/settings/SettingsServices.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "chats/conversation/FileHandoff.h"

namespace orvel::account {

ShareFolderCache::ShareFolderCache(QString folder) : folder_(std::move(folder)) {}

QCoro::Task<qint64> ShareFolderCache::shareFolderSize() {
    qint64 total = 0;
    QDirIterator it(folder_, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) total += QFileInfo(it.next()).size();
    co_return total;
}

QCoro::Task<> ShareFolderCache::deleteShareFolder() {
    QDir(folder_).removeRecursively();
    co_return;
}

const Provider<std::shared_ptr<MediaCacheAccess>> mediaCacheAccessProvider(
    QStringLiteral("mediaCacheAccessProvider"), [](Ref&) -> std::shared_ptr<MediaCacheAccess> {
        return std::make_shared<ShareFolderCache>(shareFolderPath());
    });

const Provider<std::shared_ptr<SpeechSampler>> speechSamplerProvider(
    QStringLiteral("speechSamplerProvider"), [](Ref&) { return std::shared_ptr<SpeechSampler>(); });

}  // namespace orvel::account
