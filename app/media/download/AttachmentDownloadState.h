#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "data/store/Attachment.h"

namespace orvel::media {

class MediaApi;
class MediaBytesCache;

enum class LoadPhase { idle, loading, done, failed };

// The download of one attachment shown in the viewer: phases, progress, cancel and resume. What
// arrived before a cancel or failure stays, so the next start resumes with a Range request.
class AttachmentDownloadState : public QObject {
    Q_OBJECT
public:
    // `api` is none without a server; `cache` takes photos once they are here.
    AttachmentDownloadState(data::Attachment attachment, std::shared_ptr<MediaApi> api,
                            std::shared_ptr<MediaBytesCache> cache, QObject* parent = nullptr);
    ~AttachmentDownloadState() override;

    const data::Attachment& attachment() const { return attachment_; }
    LoadPhase phase() const { return phase_; }
    const std::optional<QByteArray>& bytes() const { return bytes_; }
    qint64 received() const { return received_; }
    const QString& errorText() const { return errorText_; }
    bool cancelled() const { return cancelled_; }
    // A fetch is under way (also after dispose, until it stops at its next chunk).
    bool running() const { return *running_; }

    // Bytes already at hand (the bytes cache): the download is done before it starts.
    void adoptCached(std::optional<QByteArray> bytes);
    void start();
    void cancel() { cancelled_ = true; }
    // The viewer lets go: nothing more is announced and the running download stops at its next chunk.
    void dispose();

signals:
    void changed();

private:
    struct Run;
    void set(LoadPhase phase, QString text = {});

    data::Attachment attachment_;
    std::shared_ptr<MediaApi> api_;
    std::shared_ptr<MediaBytesCache> cache_;
    std::shared_ptr<QByteArray> buffer_ = std::make_shared<QByteArray>();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<bool> running_ = std::make_shared<bool>(false);
    LoadPhase phase_ = LoadPhase::idle;
    std::optional<QByteArray> bytes_;
    qint64 received_ = 0;
    QString errorText_;
    bool cancelled_ = false;
    bool disposed_ = false;
};

}  // namespace orvel::media
