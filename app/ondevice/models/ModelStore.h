#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/Clock.h"
#include "core/errors/CodedError.h"
#include "data/net/HttpClient.h"
#include "ondevice/models/ModelManifest.h"

namespace orvel::ondevice {

// A failure of a model download or import: "DownloadError(code)" or "DownloadError(code: message)".
class DownloadError : public CodedError {
public:
    DownloadError(QString code, QString message = {})
        : CodedError("DownloadError", std::move(code), std::move(message)) {}
};

struct InstalledModel {
    QString modelPath;
    std::optional<QString> adapterPath;
};

struct DownloadProgress {
    qint64 done = 0;
    qint64 total = 0;
    QString phase;  // "verify", "download" or "done"
    bool operator==(const DownloadProgress&) const = default;
};

struct DownloadCancelFlag {
    bool cancelled = false;
};

using ProgressCallback = std::function<void(const DownloadProgress&)>;

// The model files in one folder: each model, its partial download (".part") and a side file with
// its verified digest (".sha256").
class ModelStore {
public:
    struct Options {
        QString directory;
        QUrl filesBaseUrl;                      // ".../brain/v1/models/files/"
        data::HttpClientFactory httpClientFor;  // the pinned TLS policy
        std::function<bool()> isOnWifi;         // Wi-Fi or Ethernet among the current links
        TimerFactory* timers = &systemTimers();
        qint64 idleTimeoutMs = 60000;  // a body that stalls this long is cut
        qint64 wifiRecheckBytes = 8388608;
    };
    explicit ModelStore(Options options);

    const QString& directory() const { return options_.directory; }
    QString pathOf(const QString& fileName) const;

    // The file and its side file exist, the length matches and the side file holds the digest.
    bool verifyModelFile(const QString& fileName, qint64 expectedSize, const QString& expectedDigest) const;
    std::optional<InstalledModel> findInstalledModel(const ModelSpec& spec) const;

    // Fail with DownloadError.
    QCoro::Task<InstalledModel> downloadModelFiles(ModelSpec spec, std::shared_ptr<DownloadCancelFlag> cancel,
                                                   ProgressCallback progress);
    QCoro::Task<InstalledModel> importModelFile(ModelSpec spec, QString droppedPath, ProgressCallback progress);

private:
    QCoro::Task<> downloadModelFile(QString fileName, qint64 expectedSize, QString expectedDigest, qint64 before,
                                    qint64 total, ProgressCallback progress,
                                    std::shared_ptr<DownloadCancelFlag> cancel);
    void writeSideFile(const QString& fileName, const QString& digest) const;
    void installPart(const QString& fileName, const QString& digest) const;

    Options options_;
    std::unique_ptr<data::HttpClient> http_;
};

// The assistant service's origin resolved with "brain/v1/models/files/".
QUrl modelFilesBaseUrl(const QUrl& serviceBase);

bool isRetryableDownloadError(const QString& code);

}  // namespace orvel::ondevice
