/*
 * Loads the picture of one file id, from the cache if it is there, otherwise by download, and then
 * decodes it in the background. Every start raises attempt_, and each step that finishes later
 * compares its number, so results for an earlier file or try are dropped. The state is shown by
 * image_ and failed_: with a file id set, neither means still loading.
 */
#include "social/feed/FeedPhotoModel.h"

#include <QPointer>

#include "core/async/Spawn.h"
#include "core/providers/Providers.h"
#include "data/net/ApiException.h"
#include "design/painters/BoundedImage.h"
#include "media/cache/MediaBytesCache.h"
#include "social/SocialLog.h"
#include "social/feed/FeedApi.h"
#include "social/feed/FeedProviders.h"

namespace orvel::social {

struct FeedPhotoSteps {
    static QCoro::Task<> download(QPointer<FeedPhotoModel> self, std::shared_ptr<FeedApi> api,
                                  std::shared_ptr<media::MediaBytesCache> cache, QString fileId, quint64 attempt) {
        QByteArray bytes;
        try {
            bytes = co_await api->fetchMediaFile(fileId);
        } catch (const data::ApiException& e) {
            qCInfo(lcSocial) << "feed photo not loaded:" << e.code();
            if (self && self->attempt_ == attempt) {
                self->failed_ = true;
                emit self->changed();
            }
            co_return;
        }
        // Stored whether or not the model still wants it, so a photo scrolled away during its
        // download can come from the cache next time.
        if (cache) cache->store(fileId, bytes);  // before the photo redraws
        if (self && self->attempt_ == attempt) self->show(bytes);
    }
};

FeedPhotoModel::FeedPhotoModel(QObject* parent) : ScopedViewModel(parent) {}
FeedPhotoModel::~FeedPhotoModel() = default;

void FeedPhotoModel::attached() {
    api_ = container()->read(feedApiProvider);
    cache_ = container()->read(media::mediaBytesCacheProvider);
    start();
}

void FeedPhotoModel::setFileId(const QString& fileId) {
    if (fileId == fileId_) return;
    fileId_ = fileId;
    emit fileIdChanged();
    // Without a container there is nothing to load with yet; attached() calls start() itself and
    // picks up the id set here.
    if (container()) start();
}

void FeedPhotoModel::retry() {
    if (!failed_) return;
    start();
}

void FeedPhotoModel::start() {
    // Raised before the check for an empty id, so clearing the file also drops a download or
    // decode still running.
    ++attempt_;
    image_ = QImage();
    failed_ = false;
    emit changed();
    if (fileId_.isEmpty()) return;
    if (cache_)
        if (const std::optional<QByteArray> cached = cache_->lookup(fileId_)) {
            show(*cached);
            return;
        }
    // Without a client the photo counts as failed at once, which lets retry() start again.
    if (!api_) {
        failed_ = true;
        emit changed();
        return;
    }
    spawn(FeedPhotoSteps::download(QPointer<FeedPhotoModel>(this), api_, cache_, fileId_, attempt_),
          QStringLiteral("social.photo"));
}

void FeedPhotoModel::show(const QByteArray& bytes) {
    // Decoded off the interface thread; a later file or attempt drops this one.
    spawn(
        [](QPointer<FeedPhotoModel> self, QByteArray bytes, quint64 attempt) -> QCoro::Task<> {
            QImage image = co_await design::decodeBoundedImageInBackground(std::move(bytes));
            if (!self || self->attempt_ != attempt) co_return;
            self->image_ = std::move(image);
            // Bytes that are no picture show the retry button, not an endless spinner.
            self->failed_ = self->image_.isNull();
            if (self->failed_) qCInfo(lcSocial) << "feed photo unreadable";
            emit self->changed();
        }(QPointer<FeedPhotoModel>(this), bytes, attempt_),
        QStringLiteral("social.photo"));
}

}  // namespace orvel::social
