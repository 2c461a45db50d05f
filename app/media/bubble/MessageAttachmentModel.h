#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

#include "core/async/Clock.h"
#include "core/providers/ScopedViewModel.h"
#include "data/store/Attachment.h"

namespace orvel::media {

class MediaApi;
class MediaBytesCache;
class OwnFiles;
class RoundVideoCoordinator;

// What the message list shows for a message's attachment: which view, and what each view needs.
// A photo of at most 5 MiB that is not cached yet is fetched once by the view.
class MessageAttachmentModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap attachment READ attachment WRITE setAttachment NOTIFY changed)
    Q_PROPERTY(bool mine MEMBER mine_ NOTIFY changed)
    Q_PROPERTY(QString chatId MEMBER chatId_ NOTIFY changed)
    Q_PROPERTY(QString messageId MEMBER messageId_ NOTIFY changed)
    Q_PROPERTY(QString authorId MEMBER authorId_ NOTIFY changed)
    Q_PROPERTY(int themeKind MEMBER themeKind_ NOTIFY changed)
    Q_PROPERTY(QString attachmentId READ attachmentId NOTIFY changed)
    // "private", "video", "voice", "photo", "thumb" or "file".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QByteArray photoBytes READ photoBytes NOTIFY changed)
    Q_PROPERTY(QByteArray previewBytes READ previewBytes NOTIFY changed)
    // The box of the photo, or 0 × 0 when the preview gives none.
    Q_PROPERTY(double photoWidth READ photoWidth NOTIFY changed)
    Q_PROPERTY(double photoHeight READ photoHeight NOTIFY changed)
    Q_PROPERTY(double thumbWidth READ thumbWidth NOTIFY changed)
    Q_PROPERTY(double thumbHeight READ thumbHeight NOTIFY changed)
    Q_PROPERTY(QString tileTitle READ tileTitle NOTIFY changed)
    Q_PROPERTY(QString tileSubtitle READ tileSubtitle NOTIFY changed)
    Q_PROPERTY(QString tileButton READ tileButton NOTIFY changed)
    Q_PROPERTY(QColor kindColor READ kindColor NOTIFY changed)
    Q_PROPERTY(QString kindIcon READ kindIcon NOTIFY changed)
    Q_PROPERTY(bool roundVideo READ roundVideo NOTIFY changed)
    Q_PROPERTY(QString videoLabel READ videoLabel NOTIFY changed)
    Q_PROPERTY(QString openPhotoLabel READ openPhotoLabel NOTIFY changed)
    Q_PROPERTY(QString privateLabel READ privateLabel NOTIFY changed)
    Q_PROPERTY(bool privateFlame READ privateFlame NOTIFY changed)
    Q_PROPERTY(bool photoRequested READ photoRequested NOTIFY changed)
    // The bubble's photo is being fetched right now.
    Q_PROPERTY(bool photoLoading READ photoLoading NOTIFY changed)
    Q_PROPERTY(bool privateBusy READ privateBusy NOTIFY changed)
    Q_PROPERTY(bool privateOpens READ privateOpens NOTIFY changed)
public:
    struct Services {
        std::shared_ptr<MediaBytesCache> cache;
        std::shared_ptr<MediaApi> api;       // none without a server
        std::shared_ptr<OwnFiles> ownFiles;  // what the user sent from here; may be none
        TimerFactory* timers = nullptr;      // the container's: the waits between photo fetches; required
        // Makes sure the video player service exists.
        std::function<void()> ensureVideoPlayer;
        std::shared_ptr<RoundVideoCoordinator> coordinator;
    };

    explicit MessageAttachmentModel(QObject* parent = nullptr);
    ~MessageAttachmentModel() override;

    QVariantMap attachment() const { return attachmentMap_; }
    void setAttachment(const QVariantMap& attachment);
    const data::Attachment& record() const { return attachment_; }
    QString attachmentId() const { return attachment_.id; }
    QString view() const;
    QByteArray photoBytes() const;
    QByteArray previewBytes() const;
    double photoWidth() const;
    double photoHeight() const;
    double thumbWidth() const;
    double thumbHeight() const;
    QString tileTitle() const;
    QString tileSubtitle() const;
    QString tileButton() const;
    QColor kindColor() const;
    QString kindIcon() const;
    bool roundVideo() const;
    QString videoLabel() const;
    QString openPhotoLabel() const;
    QString privateLabel() const;
    bool privateFlame() const;
    bool photoRequested() const { return photoRequested_; }
    bool photoLoading() const { return photoLoading_; }
    bool privateBusy() const { return privateBusy_; }
    // Only others' private files open, one fetch at a time.
    bool privateOpens() const { return attachment_.privateOptions && !mine_ && !privateBusy_; }

    // Tests give the services directly.
    void attachServices(Services services);

    // Opens the media viewer at this attachment; `from` is an item of the window.
    Q_INVOKABLE void open(QQuickItem* from);
    // Fetches the private file afresh and opens its protected screen.
    Q_INVOKABLE void openPrivate(QQuickItem* from);

signals:
    void changed();
    void notice(const QString& text);
    // The round-video queue named this one next.
    void openRequested();

protected:
    void attached() override;

private:
    void cacheChanged();
    void maybePrefetch();
    void maybeStartVideo();

    QVariantMap attachmentMap_;
    data::Attachment attachment_;
    bool mine_ = false;
    QString chatId_;
    QString messageId_;
    QString authorId_;
    int themeKind_ = 0;
    Services services_;
    std::optional<QByteArray> cached_;
    bool photoRequested_ = false;
    bool photoLoading_ = false;
    bool ownLooked_ = false;
    bool privateBusy_ = false;
    QMetaObject::Connection cacheWatch_;
    QMetaObject::Connection queueWatch_;
    bool videoStarted_ = false;
};

}  // namespace orvel::media
