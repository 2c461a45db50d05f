#include "chats/conversation/LocalFileSender.h"

#include <QFile>
#include <QMimeDatabase>

#include "chats/conversation/ComposerFiles.h"
#include "chats/payload/ChatIds.h"
#include "chats/repository/ChatRepository.h"
#include "core/text/AppStrings.h"

namespace orvel {

namespace {

constexpr qint64 kPhotoLimit = 20LL * 1024 * 1024;
constexpr qint64 kFileLimit = 100LL * 1024 * 1024;

qint64 limitOf(const QString& kind) { return kind == QLatin1String("photo") ? kPhotoLimit : kFileLimit; }

QString unreadableText(const QString& name, const QString& kind) {
    const int mib = kind == QLatin1String("photo") ? 20 : 100;
    return AppStrings::current().language() == TextLanguage::En
               ? name + QStringLiteral(": can't be read or is larger than %1 MB").arg(mib)
               : name + QStringLiteral(" — не прочитать или больше %1 МБ").arg(mib);
}

Attachment localAttachment(const QString& name, qint64 size, const QString& kind) {
    Attachment a;
    a.id = randomUuid();
    a.name = sanitizeFileName(name);
    a.size = size;
    a.mime = QMimeDatabase().mimeTypeForFile(a.name, QMimeDatabase::MatchExtension).name();
    a.kind = kind;
    return a;
}

}  // namespace

QCoro::Task<FileBatchResult> LocalFileSender::sendPickedFiles(QString chatId, QStringList paths) {
    FileBatchResult result;
    const std::shared_ptr<ChatRepository> repository = co_await repository_();
    for (const QString& path : paths) {
        const QString name = sanitizeFileName(path);
        const QString kind = fileKindByName(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || file.size() > limitOf(kind)) {
            result.failures << unreadableText(name, kind);
            continue;
        }
        Attachment attachment = localAttachment(name, file.size(), kind);
        co_await repository->sendFileMessage(chatId, std::move(attachment));
        ++result.sent;
    }
    co_return result;
}

QCoro::Task<FileBatchResult> LocalFileSender::sendFilesToChat(QString chatId, std::vector<PickedFile> files, bool asFiles,
                                                              QString caption) {
    FileBatchResult result;
    const std::shared_ptr<ChatRepository> repository = co_await repository_();
    for (size_t i = 0; i < files.size(); ++i) {
        const PickedFile& f = files[i];
        const QString kind = asFiles ? QStringLiteral("file") : fileKindByName(f.name);
        if (f.bytes.isEmpty() || f.bytes.size() > limitOf(kind)) {
            result.failures << unreadableText(f.name, kind);
            continue;
        }
        const QString text = i + 1 == files.size() ? caption : QString();
        Attachment attachment = localAttachment(f.name, f.bytes.size(), kind);
        co_await repository->sendFileMessage(chatId, std::move(attachment), text);
        ++result.sent;
    }
    co_return result;
}

}  // namespace orvel
