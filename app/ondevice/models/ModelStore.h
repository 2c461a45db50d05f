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
#include "ondevice/models/ModelFiles.h"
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
    // For an entry with no known digest: the digest recorded at import, which the file must still
    // have (checkRecordedDigest) before it is used.
    std::optional<QString> recordedDigest;
    // An import of such an entry: the file's digest, recorded once the model has answered.
    std::optional<QString> pendingDigest;
};

struct DownloadProgress {
    qint64 done = 0;
    qint64 total = 0;
    QString phase;  // "verify", "download" or "done"
    bool operator==(const DownloadProgress&) const = default;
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
    // An entry with no known digest counts as installed with the digest its side file records.
    std::optional<InstalledModel> findInstalledModel(const ModelSpec& spec) const;

    // Fail with DownloadError. An entry with no known digest is never downloaded ("no_digest").
    QCoro::Task<InstalledModel> downloadModelFiles(ModelSpec spec, std::shared_ptr<DownloadCancelFlag> cancel,
                                                   ProgressCallback progress);
    // Copies and hashes the file on the file thread. With a known digest the copy is installed once
    // it matches; without one the copy is put in place with no side file and `pendingDigest` set,
    // for acceptImport or discardImport once the model has been tried. A failure or a cancel leaves
    // no copy behind.
    QCoro::Task<InstalledModel> importModelFile(ModelSpec spec, QString droppedPath, ProgressCallback progress,
                                                std::shared_ptr<DownloadCancelFlag> cancel = {});
    void acceptImport(const ModelSpec& spec, const QString& digest) const;
    void discardImport(const ModelSpec& spec) const;
    // Hashes an installed file against its recorded digest; a changed file is deleted and fails
    // with "changed".
    QCoro::Task<> checkRecordedDigest(ModelSpec spec, InstalledModel installed,
                                      std::shared_ptr<DownloadCancelFlag> cancel, ProgressCallback progress);
    // Bytes free in the models folder, or none when unknown. Tests replace it.
    std::function<std::optional<qint64>(const QString& directory)> freeSpace;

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
