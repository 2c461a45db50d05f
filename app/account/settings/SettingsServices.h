#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>

#include "core/providers/Providers.h"

namespace orvel::account {

// What the media-cache tile needs of the media area: the share folder on disk and the in-memory bytes.
class MediaCacheAccess : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<qint64> shareFolderSize() = 0;
    virtual QCoro::Task<> deleteShareFolder() = 0;
    // The byte lengths of all in-memory entries.
    virtual qint64 memoryBytes() const = 0;
    virtual void clearMemory() = 0;

signals:
    // The in-memory cache changed.
    void memoryChanged();
};

// The share folder "orvel_share" in the temporary directory; no in-memory cache (the media area's
// cache replaces this when it is installed).
class ShareFolderCache final : public MediaCacheAccess {
public:
    explicit ShareFolderCache(QString folder);
    QCoro::Task<qint64> shareFolderSize() override;
    QCoro::Task<> deleteShareFolder() override;
    qint64 memoryBytes() const override { return 0; }
    void clearMemory() override {}

private:
    QString folder_;
};

// Speech synthesis for the voice sample.
class SpeechSampler {
public:
    virtual ~SpeechSampler() = default;
    virtual QCoro::Task<bool> isAvailable(QString voice) = 0;
    virtual void stop() = 0;
    virtual QCoro::Task<> speak(QString voice, QString text) = 0;
};

extern const Provider<std::shared_ptr<MediaCacheAccess>> mediaCacheAccessProvider;
// None until the calls area installs its speech synthesis: the sample then reports none available.
extern const Provider<std::shared_ptr<SpeechSampler>> speechSamplerProvider;

}  // namespace orvel::account
