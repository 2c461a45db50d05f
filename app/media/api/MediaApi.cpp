/*
 * Uploads and downloads attachments through the shared API client. An upload announces size, hash
 * and kind, then sends the bytes unless the service reports that it holds them. Both public
 * download calls go through fetch(), which enforces the byte limit and cancellation from its
 * progress callback; downloadFile() adds an exact size check and an acknowledgement.
 */
#include "media/api/MediaApi.h"

#include <QRegularExpression>

#include "data/hash/Sha256.h"
#include "data/net/ApiClient.h"
#include "data/net/ApiException.h"

namespace orvel::media {

using data::ApiCancel;
using data::ApiClient;
using data::ApiDownloadOptions;
using data::ApiException;
using data::Attachment;
using data::decodeApiBody;
using data::fileKindOf;
using data::Json;
using data::mimeTypeOf;
using data::RawApiResponse;
using data::sanitizeFileName;
using data::sha256Hex;

namespace {

ApiException badResponse() {
    return ApiException(0, QStringLiteral("bad_response"),
                        QStringLiteral("Сервер ответил непонятно. Попробуйте ещё раз."));
}
ApiException badFile() { return ApiException(0, QStringLiteral("bad_file"), data::api_text::badFile()); }
ApiException cancelled() { return ApiException(0, QStringLiteral("cancelled"), data::api_text::cancelled()); }

}  // namespace

QCoro::Task<Attachment> MediaApi::uploadFile(QByteArray bytes, QString name, std::optional<QString> mime,
                                             std::optional<QString> kind) {
    std::shared_ptr<ApiClient> client = client_;
    const QString fileKind = kind.value_or(fileKindOf(name));
    Json body = Json::object();
    body["size"] = bytes.size();
    body["sha256_cipher"] = (co_await sha256Hex(bytes)).toStdString();
    body["kind"] = fileKind.toStdString();
    const Json answer = co_await client->apiPost(QStringLiteral("/media/v1/uploads"), body);
    const auto id = answer.find("file_id");
    if (id == answer.end() || !id->is_string()) throw badResponse();
    const QString fileId = QString::fromStdString(id->get<std::string>());
    static const QRegularExpression idForm(QStringLiteral("^[0-9a-fA-F-]{8,64}$"));
    if (!idForm.match(fileId).hasMatch()) throw badResponse();  // the id becomes a path: nothing else passes
    // Just an explicit true skips the transfer. A missing or non-boolean flag leads to sending the
    // bytes.
    const auto exists = answer.find("exists");
    if (exists == answer.end() || !exists->is_boolean() || !exists->get<bool>())
        co_await putBlob(QStringLiteral("/media/v1/blobs/") + fileId, bytes);
    Attachment a;
    a.id = fileId;
    a.name = sanitizeFileName(name);
    a.size = bytes.size();
    // The type is guessed from the name as given, not from the sanitized one stored above.
    a.mime = mime.value_or(mimeTypeOf(name));
    a.kind = fileKind;
    co_return a;
}

QCoro::Task<> MediaApi::putBlob(QString path, QByteArray bytes) {
    std::shared_ptr<ApiClient> client = client_;
    const RawApiResponse response =
        co_await client->sendRawRequest("PUT", path, std::move(bytes), "application/octet-stream");
    // A status outside 200 to 299 arrives as an ordinary response here, so it is turned into an
    // exception by hand.
    if (response.status < 200 || response.status > 299)
        throw client->apiExceptionFromResponse(response.status, decodeApiBody(response.body));
}

QCoro::Task<QByteArray> MediaApi::fetch(QString path, std::shared_ptr<QByteArray> buffer, DownloadProgress onProgress,
                                        DownloadCancelled isCancelled, std::optional<qint64> declaredSize,
                                        qint64 maxBytes) {
    std::shared_ptr<ApiClient> client = client_;
    if (!buffer) buffer = std::make_shared<QByteArray>();
    ApiDownloadOptions options;
    options.expectedSize = declaredSize;
    options.idleTimeoutMs = kDownloadIdleMs;
    options.cancel = std::make_shared<ApiCancel>();
    bool tooLong = false;
    bool stopped = false;
    std::weak_ptr<ApiCancel> cancel = options.cancel;
    // Capturing the locals by reference works because this coroutine's frame outlives the awaited
    // download. The callback records why it stops the transfer, since the cancel itself carries no
    // reason. With the default limit of 104857600 bytes, a declared total of 104857601 sets
    // tooLong on the first call.
    options.onProgress = [&, cancel](qint64 received, std::optional<qint64> total) {
        // A declared size over the limit ends the download before its body is read.
        if (received > maxBytes || (total && *total > maxBytes)) {
            tooLong = true;
            if (auto c = cancel.lock()) c->cancel();
            return;
        }
        if (isCancelled && isCancelled()) {
            stopped = true;
            if (auto c = cancel.lock()) c->cancel();
            return;
        }
        // An unknown total is reported as 0, so receivers must not divide by it unchecked.
        if (onProgress) onProgress(received, total.value_or(0));
    };
    try {
        co_await client->downloadRanged(path, buffer, std::move(options));
    } catch (const ApiException& e) {
        // The flags translate the cancel into its real cause. An oversized body is dropped,
        // whereas a cancelled or broken download leaves its bytes in the buffer, from which a
        // later call can resume.
        if (tooLong) {
            buffer->clear();
            throw badFile();
        }
        if (stopped) throw cancelled();
        throw;
    }
    // A cancel requested in the last callback may come too late to make the download throw, so the
    // flags are checked again after a normal end.
    if (tooLong) {
        buffer->clear();
        throw badFile();
    }
    if (stopped) throw cancelled();
    // Moves the bytes out and leaves the caller's shared buffer empty, so reusing it does not
    // resume from a finished file.
    co_return std::exchange(*buffer, QByteArray());
}

QCoro::Task<QByteArray> MediaApi::getBytesRanged(QString path, std::shared_ptr<QByteArray> buffer,
                                                 DownloadProgress onProgress, DownloadCancelled isCancelled,
                                                 qint64 maxBytes) {
    // No declared size is passed on, which leaves maxBytes as the bound on the length.
    return fetch(std::move(path), std::move(buffer), std::move(onProgress), std::move(isCancelled), std::nullopt,
                 maxBytes);
}

QCoro::Task<QByteArray> MediaApi::downloadFile(Attachment attachment, std::shared_ptr<QByteArray> buffer,
                                               DownloadProgress onProgress, DownloadCancelled isCancelled) {
    // This copy keeps the client alive for the acknowledgement, which follows a suspension during
    // which this object may go away.
    std::shared_ptr<ApiClient> client = client_;
    // Refused before a request is made; a size of exactly kMaxMediaFileBytes still passes.
    if (attachment.size < 0 || attachment.size > kMaxMediaFileBytes) throw badFile();
    const QString path = QStringLiteral("/media/v1/files/") + attachment.id;
    QByteArray bytes = co_await fetch(path, std::move(buffer), std::move(onProgress), std::move(isCancelled),
                                      attachment.size, kMaxMediaFileBytes);
    // The length must match exactly before the file is acknowledged: 4999 bytes for a declared
    // 5000 throw, and the "/got" call is not sent.
    if (bytes.size() != attachment.size) throw badFile();
    try {
        co_await client->apiPost(path + QStringLiteral("/got"));
    } catch (const ApiException&) {
        // The acknowledgement is a courtesy to the service; the file is already here.
    }
    co_return bytes;
}

}  // namespace orvel::media
