#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

namespace orvel::media {

// Where the native player is: position and length in milliseconds.
struct MediaPosition {
    qint64 positionMs = 0;
    bool playing = false;
    qint64 totalMs = 0;
};

// The audio player the voice messages play through.
class MediaPlayerBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True when playback started.
    virtual QCoro::Task<bool> play(QString attachmentId, QByteArray bytes, qint64 fromMs, double speed) = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;
    virtual void setSpeed(double speed) = 0;
    virtual QCoro::Task<MediaPosition> position() = 0;

signals:
    // The attachment id whose playback ended (empty when none is known).
    void finished(const QString& attachmentId);
};

}  // namespace orvel::media
