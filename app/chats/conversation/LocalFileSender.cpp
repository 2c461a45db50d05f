/*
 * Turns picked files into file messages through the chat repository. Both entry points fetch the
 * repository, reduce their input to Outgoing records and hand them to sendEach, which checks the
 * size, sends and counts. Only the name, size, kind and caption travel on; the contents do not. A
 * file outside the limits adds a failure text and the rest continue, whereas an exception from the
 * repository ends the batch.
 */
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
    // These numbers repeat kPhotoLimit and kFileLimit in MiB and have to change together with
    // them.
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
    // The type comes from the extension alone, because a.name is a bare name and need not lead to
    // a file on disk.
    a.mime = QMimeDatabase().mimeTypeForFile(a.name, QMimeDatabase::MatchExtension).name();
    a.kind = kind;
    return a;
}

// One file to send: its name, its size (0 when it cannot be read), kind and caption.
struct Outgoing {
    QString name;
    qint64 size = 0;
    QString kind;
    QString caption;
};

QCoro::Task<FileBatchResult> sendEach(std::shared_ptr<ChatRepository> repository, QString chatId,
                                      std::vector<Outgoing> files) {
    FileBatchResult result;
    for (Outgoing& f : files) {
        // Size 0 stands for unreadable and for empty files alike, so both are refused. The limit
        // itself is allowed: a photo of exactly 20971520 bytes is sent.
        if (f.size <= 0 || f.size > limitOf(f.kind)) {
            result.failures << unreadableText(f.name, f.kind);
            continue;
        }
        // Awaiting each message before the next keeps the order of the files, and `sent` grows
        // only once the call has returned.
        co_await repository->sendFileMessage(chatId, localAttachment(f.name, f.size, f.kind), std::move(f.caption));
        ++result.sent;
    }
    co_return result;
}

}  // namespace

QCoro::Task<FileBatchResult> LocalFileSender::sendPickedFiles(QString chatId, QStringList paths) {
    const std::shared_ptr<ChatRepository> repository = co_await repository_();
    std::vector<Outgoing> files;
    for (const QString& path : paths) {
        // The file is opened only to prove it readable and to get its size; it closes at the end
        // of each turn of the loop.
        QFile file(path);
        const QString name = sanitizeFileName(path);
        files.push_back({name, file.open(QIODevice::ReadOnly) ? file.size() : 0, fileKindByName(name), {}});
    }
    co_return co_await sendEach(repository, std::move(chatId), std::move(files));
}

QCoro::Task<FileBatchResult> LocalFileSender::sendFilesToChat(QString chatId, std::vector<PickedFile> files, bool asFiles,
                                                              QString caption) {
    const std::shared_ptr<ChatRepository> repository = co_await repository_();
    std::vector<Outgoing> outgoing;
    for (size_t i = 0; i < files.size(); ++i) {
        const PickedFile& f = files[i];
        // With asFiles a picture gets the kind "file" and so the 100 MiB limit. The caption goes
        // to the last file only: of three files, the one at index 2.
        outgoing.push_back({f.name, f.bytes.size(), asFiles ? QStringLiteral("file") : fileKindByName(f.name),
                            i + 1 == files.size() ? caption : QString()});
    }
    co_return co_await sendEach(repository, std::move(chatId), std::move(outgoing));
}

}  // namespace orvel
