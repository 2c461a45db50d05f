#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "core/providers/ScopedViewModel.h"

namespace orvel::media {
class MediaBytesCache;
}

namespace orvel::social {

class FeedApi;

// One photo of a post: its bytes from the shared bytes cache, or downloaded and put there first, so
// the next card for the same file finds them. A failed download waits for `retry`.
class FeedPhotoModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fileId READ fileId WRITE setFileId NOTIFY fileIdChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
public:
    explicit FeedPhotoModel(QObject* parent = nullptr);
    ~FeedPhotoModel() override;

    QString fileId() const { return fileId_; }
    void setFileId(const QString& fileId);
    bool shown() const { return !image_.isNull(); }
    bool failed() const { return failed_; }
    const QImage& image() const { return image_; }

    Q_INVOKABLE void retry();

signals:
    void fileIdChanged();
    void changed();

protected:
    void attached() override;

private:
    friend struct FeedPhotoSteps;
    void start();
    void show(const QByteArray& bytes);

    std::shared_ptr<FeedApi> api_;
    std::shared_ptr<media::MediaBytesCache> cache_;
    QString fileId_;
    QImage image_;
    bool failed_ = false;
    quint64 attempt_ = 0;  // a download for an earlier file or attempt is dropped
};

}  // namespace orvel::social
