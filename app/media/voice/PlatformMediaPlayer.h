#pragma once

#include <memory>
#include <optional>

#include "core/providers/Providers.h"
#include "media/voice/MediaPlayerBackend.h"
#include "orvel/engine/MethodChannel.h"

namespace orvel::media {

// Plays through the host's "orvel/media": the bytes go to "play-<id>.m4a" in the share folder
// (written once while its length matches) and the host plays that file. A call the host cannot
// answer counts as none: a start that fails, a position of 0.
class PlatformMediaPlayer final : public MediaPlayerBackend {
    Q_OBJECT
public:
    static constexpr const char* kChannel = "orvel/media";

    // Without a messenger every call finds no host.
    PlatformMediaPlayer(engine::BinaryMessenger* messenger, QString shareFolder, QObject* parent = nullptr);
    ~PlatformMediaPlayer() override;

    QCoro::Task<bool> play(QString attachmentId, QByteArray bytes, qint64 fromMs, double speed) override;
    void pause() override;
    void seek(qint64 positionMs) override;
    void setSpeed(double speed) override;
    QCoro::Task<MediaPosition> position() override;

    const std::optional<QString>& currentId() const { return currentId_; }
    const std::optional<QString>& currentPath() const { return currentPath_; }
    double speed() const { return speed_; }

private:
    void send(const char* method, engine::EncodableValue arguments = {});

    std::shared_ptr<engine::MethodChannel> channel_;
    QString shareFolder_;
    std::optional<QString> currentId_;
    std::optional<QString> currentPath_;
    double speed_ = 1.0;
};

extern const Provider<std::shared_ptr<MediaPlayerBackend>> mediaPlayerBackendProvider;

}  // namespace orvel::media
