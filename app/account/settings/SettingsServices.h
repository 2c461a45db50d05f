#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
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

// Speech synthesis for the voice sample.
class SpeechSampler {
public:
    virtual ~SpeechSampler() = default;
    virtual QCoro::Task<bool> isAvailable(QString voice) = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<> speak(QString voice, QString text) = 0;
};

using MediaCacheAccessFactory = std::function<std::shared_ptr<MediaCacheAccess>(Ref&)>;
using SpeechSamplerFactory = std::function<std::shared_ptr<SpeechSampler>(Ref&)>;
// The body of `mediaCacheAccessProvider`, set by the media area when it installs; none without it.
void installMediaCacheAccess(MediaCacheAccessFactory factory);
extern const Provider<std::shared_ptr<MediaCacheAccess>> mediaCacheAccessProvider;
// The body of `speechSamplerProvider`, set by the calls area when it installs its speech synthesis.
void installSpeechSampler(SpeechSamplerFactory factory);
// None without it: the sample then reports that no speech is available.
extern const Provider<std::shared_ptr<SpeechSampler>> speechSamplerProvider;

}  // namespace orvel::account
