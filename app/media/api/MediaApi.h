#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "data/store/Attachment.h"

namespace orvel::data {
class ApiClient;
}

namespace orvel::media {

// Largest file the service takes, and the bound of a download without a declared size.
inline constexpr qint64 kMaxMediaFileBytes = 100LL * 1024 * 1024;
// A download that receives nothing for this long fails with "timeout" and can be resumed.
inline constexpr qint64 kDownloadIdleMs = 60000;

using DownloadProgress = std::function<void(qint64 received, qint64 total)>;
using DownloadCancelled = std::function<bool()>;

// The client of the media service. Every failure is an ApiException; nothing is retried.
class MediaApi {
public:
    explicit MediaApi(std::shared_ptr<data::ApiClient> client) : client_(std::move(client)) {}

    // Metadata first, then the bytes unless the service already holds them.
    QCoro::Task<data::Attachment> uploadFile(QByteArray bytes, QString name, std::optional<QString> mime = {},
                                             std::optional<QString> kind = {});
    QCoro::Task<> putBlob(QString path, QByteArray bytes);
    // The whole file into `buffer` (resuming after what it holds), checked against the attachment's
    // size, then acknowledged; the buffer is left empty on success.
    QCoro::Task<QByteArray> downloadFile(data::Attachment attachment, std::shared_ptr<QByteArray> buffer = {},
                                         DownloadProgress onProgress = {}, DownloadCancelled isCancelled = {});
    // The body of a GET, at most `maxBytes`; resumable when a buffer is given.
    QCoro::Task<QByteArray> getBytesRanged(QString path, std::shared_ptr<QByteArray> buffer = {},
                                           DownloadProgress onProgress = {}, DownloadCancelled isCancelled = {},
                                           qint64 maxBytes = kMaxMediaFileBytes);

    const std::shared_ptr<data::ApiClient>& client() const { return client_; }

private:
    QCoro::Task<QByteArray> fetch(QString path, std::shared_ptr<QByteArray> buffer, DownloadProgress onProgress,
                                  DownloadCancelled isCancelled, std::optional<qint64> declaredSize, qint64 maxBytes);

    std::shared_ptr<data::ApiClient> client_;
};

}  // namespace orvel::media
