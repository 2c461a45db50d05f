/*
 * Sends batches of local files to a chat one after another and reports how many went and why
 * others did not. `sendPickedFiles` reads paths through the reader, while `sendFilesToChat` gets
 * bytes already in memory and may have photos prepared first; both check the size limit and hand
 * each file to `sendOne`. An `ApiException` costs only its own file, and the loop goes on with the
 * next.
 */
#include "media/send/MediaFileSender.h"

#include "chats/payload/ChatIds.h"
#include "chats/repository/ChatRepository.h"
#include "chats/repository/MessageValidation.h"
#include "core/text/AppStrings.h"
#include "data/net/ApiException.h"
#include "media/MediaLog.h"
#include "media/api/MediaApi.h"
#include "media/cache/MediaBytesCache.h"
#include "media/cache/OwnFiles.h"
#include "media/send/TinyPreview.h"

namespace orvel::media {

using data::apiErrorText;
using data::ApiException;
using data::Attachment;
using data::fileKindOf;
using data::mimeTypeOf;
using data::randomFileId;
using data::sanitizeFileName;

namespace {

QString unreadableText(const QString& name, const QString& kind) {
    // These numbers must agree with `kPhotoLimit` and `kFileLimit`, which do the actual refusing.
    const int mib = kind == u"photo" ? 20 : 100;
    return currentIsEnglish() ? name + QStringLiteral(": can't be read or is larger than %1 MB").arg(mib)
                              : name + QStringLiteral(" — не прочитать или больше %1 МБ").arg(mib);
}

QString failureText(const QString& name, const ApiException& e) {
    // Status 413 gets its own short wording; other errors take the text of `apiErrorText`.
    if (e.status() == 413)
        return name + QStringLiteral(" — ") +
               (currentIsEnglish() ? QStringLiteral("too large") : QStringLiteral("слишком большой"));
    return name + QStringLiteral(" — ") +
           apiErrorText(e, currentIsEnglish() ? QStringLiteral("en") : QStringLiteral("ru"));
}

// One file ready to send; `sendOne` borrows it by reference, so it must outlive the await.
struct OneFile {
    QString name;        // as shown in failure texts
    QString uploadName;  // as given to the service
    QByteArray bytes;
    QString kind;
    QString caption;
    QString localId;  // the id when there is no server
};

// Upload (or local id), preview, keep, send, cache. ApiException passes to the caller, which keeps `f`
// alive meanwhile; `f` is never passed by value (GCC 12: core/async/Spawn.cpp).
QCoro::Task<> sendOne(const MediaFileSender::Services& s, chats::ChatRepository& repository, QString chatId,
                      const OneFile& f) {
    Attachment attachment;
    if (!s.api) {
        attachment.id = f.localId;
        attachment.name = sanitizeFileName(f.uploadName);
        attachment.size = f.bytes.size();
        attachment.mime = mimeTypeOf(f.uploadName);
        attachment.kind = f.kind;
    } else {
        // This copy keeps the API object alive for the length of the upload.
        std::shared_ptr<MediaApi> api = s.api;
        attachment = co_await api->uploadFile(f.bytes, f.uploadName, std::nullopt, f.kind);
    }
    // The kind is read from the attachment, which after an upload is the one `uploadFile`
    // returned, not necessarily the one asked for.
    if (attachment.kind == u"photo") attachment.thumb = makeTinyPreview(f.bytes);
    // The id and the photo flag are taken out now because `attachment` is moved into the message
    // below.
    const QString id = attachment.id;
    const bool photo = attachment.kind == u"photo";
    // Kept before the message is sent, so the bytes stay kept if sending throws; the cache is
    // filled only after success.
    if (s.ownFiles) s.ownFiles->keep(id, f.bytes);
    co_await repository.sendFileMessage(chatId, std::move(attachment), f.caption);
    if (photo && s.cache) s.cache->store(id, f.bytes);
}

}  // namespace

qint64 fileLimitOf(const QString& kind) { return kind == u"photo" ? kPhotoLimit : kFileLimit; }

QCoro::Task<chats::FileBatchResult> MediaFileSender::sendPickedFiles(QString chatId, QStringList paths) {
    // The coroutine works from its own copy of the services, so it does not touch `this` after the
    // first await.
    const Services s = services_;
    chats::FileBatchResult result;
    const std::shared_ptr<chats::ChatRepository> repository = co_await s.repository();
    for (const QString& path : paths) {
        const QString name = sanitizeFileName(path);
        const QString kind = fileKindOf(name);
        // The limit follows the kind found from the name: 25 MiB is too much for a photo but fits
        // any other file. Without a reader every path ends up as a failure.
        std::optional<QByteArray> bytes = s.reader ? s.reader(path, fileLimitOf(kind)) : std::nullopt;
        if (!bytes || bytes->isEmpty()) {
            result.failures << unreadableText(name, kind);
            continue;
        }
        try {
            // `randomFileId` matters only without a server; otherwise the upload supplies the id.
            const OneFile one{name, name, std::move(*bytes), kind, QString(), randomFileId()};
            co_await sendOne(s, *repository, chatId, one);
            ++result.sent;
        } catch (const ApiException& e) {
            qCInfo(lcMedia) << "file not sent:" << e.toString();
            result.failures << failureText(name, e);
        }
    }
    co_return result;
}

QCoro::Task<chats::FileBatchResult> MediaFileSender::sendFilesToChat(QString chatId,
                                                                     std::vector<chats::PickedFile> files, bool asFiles,
                                                                     QString caption) {
    const Services s = services_;
    chats::FileBatchResult result;
    const std::shared_ptr<chats::ChatRepository> repository = co_await s.repository();
    for (size_t i = 0; i < files.size(); ++i) {
        // Moved out of the list, so each file's bytes can be freed at the end of its turn and do
        // not pile up until the batch ends.
        chats::PickedFile picked = std::move(files[i]);
        if (!asFiles && fileKindOf(picked.name) == u"photo" && s.source) {
            std::shared_ptr<chats::AttachmentSource> source = s.source;
            // No prepared photo is not a failure: `picked` is passed on unchanged.
            if (std::optional<chats::PickedFile> prepared = co_await source->preparePhoto(picked))
                picked = std::move(*prepared);
        }
        // Worked out again because preparing may have changed the name. With `asFiles` a photo
        // counts as "file", so it gets the 100 MiB limit and is not asked to be treated as a
        // photo.
        const QString kind = asFiles ? QStringLiteral("file") : fileKindOf(picked.name);
        if (picked.bytes.isEmpty() || picked.bytes.size() > fileLimitOf(kind)) {
            result.failures << unreadableText(picked.name, kind);
            continue;
        }
        // Checked before the upload, so a refused caption wastes no transfer; it ends the batch.
        const QString text = chats::checkCaption(i + 1 == files.size() ? caption : QString());
        try {
            // Only the bytes are moved out of `picked`; its name is still needed for the failure
            // text.
            const OneFile one{picked.name, picked.name, std::move(picked.bytes), kind, text, chats::randomUuid()};
            co_await sendOne(s, *repository, chatId, one);
            ++result.sent;
        } catch (const ApiException& e) {
            qCInfo(lcMedia) << "file not sent:" << e.toString();
            result.failures << failureText(picked.name, e);
        }
    }
    co_return result;
}

}  // namespace orvel::media
