#include "ondevice/models/ModelStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "data/hash/Sha256.h"

namespace orvel::ondevice {

using data::addFileInSlices;
using data::HttpError;
using data::HttpExchange;
using data::HttpRequest;
using data::Sha256;

namespace {

DownloadError cancelled() { return DownloadError(QStringLiteral("cancelled")); }
DownloadError cutShort() {
    return DownloadError(QStringLiteral("http"), QStringLiteral("связь оборвалась — докачаем позже"));
}
DownloadError tooLong() { return DownloadError(QStringLiteral("size"), QStringLiteral("файл больше ожидаемого")); }

// The first byte of "Content-Range: bytes <first>-<last>/<total>", or -1.
qint64 rangeStart(const QByteArray& header) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*bytes\s+(\d{1,18})-(\d{1,18})/(\d{1,18}|\*)\s*$)"));
    const auto match = pattern.match(QString::fromLatin1(header));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

}  // namespace

bool isRetryableDownloadError(const QString& code) {
    return code == QLatin1String("wifi_required") || code == QLatin1String("wifi_lost") ||
           code == QLatin1String("http") || code == QLatin1String("cancelled");
}

QUrl modelFilesBaseUrl(const QUrl& serviceBase) {
    return serviceBase.resolved(QUrl(QStringLiteral("brain/v1/models/files/")));
}

ModelStore::ModelStore(Options options) : options_(std::move(options)) {
    http_ = options_.httpClientFor(options_.filesBaseUrl);
}

QString ModelStore::pathOf(const QString& fileName) const { return QDir(options_.directory).filePath(fileName); }

bool ModelStore::verifyModelFile(const QString& fileName, qint64 expectedSize, const QString& expectedDigest) const {
    const QFileInfo model(pathOf(fileName));
    QFile side(pathOf(fileName) + QStringLiteral(".sha256"));
    if (!model.isFile() || model.size() != expectedSize || !side.open(QIODevice::ReadOnly)) return false;
    return QString::fromUtf8(side.read(256)).trimmed() == expectedDigest;
}

std::optional<InstalledModel> ModelStore::findInstalledModel(const ModelSpec& spec) const {
    if (!verifyModelFile(spec.file, spec.size, spec.sha256)) return std::nullopt;
    InstalledModel installed{pathOf(spec.file), std::nullopt};
    if (spec.loraFile) {
        if (!verifyModelFile(*spec.loraFile, spec.loraSize.value_or(-1), spec.loraSha256.value_or(QString())))
            return std::nullopt;
        installed.adapterPath = pathOf(*spec.loraFile);
    }
    return installed;
}

void ModelStore::writeSideFile(const QString& fileName, const QString& digest) const {
    QSaveFile side(pathOf(fileName) + QStringLiteral(".sha256"));
    if (!side.open(QIODevice::WriteOnly) || side.write(digest.toUtf8()) != digest.size() || !side.commit())
        throw DownloadError(QStringLiteral("no_space"), QStringLiteral("не записан файл суммы"));
}

void ModelStore::installPart(const QString& fileName, const QString& digest) const {
    const QString path = pathOf(fileName);
    QFile::remove(path + QStringLiteral(".sha256"));
    QFile::remove(path);
    if (!QFile::rename(path + QStringLiteral(".part"), path))
        throw DownloadError(QStringLiteral("no_space"), QStringLiteral("файл модели не переименован"));
    writeSideFile(fileName, digest);
}

QCoro::Task<InstalledModel> ModelStore::downloadModelFiles(ModelSpec spec, std::shared_ptr<DownloadCancelFlag> cancel,
                                                           ProgressCallback progress) {
    QDir().mkpath(options_.directory);
    const qint64 total = spec.size + spec.loraSize.value_or(0);
    co_await downloadModelFile(spec.file, spec.size, spec.sha256, 0, total, progress, cancel);
    if (spec.loraFile) {
        const QString loraFile = *spec.loraFile;
        const QString loraSha = spec.loraSha256.value_or(QString());
        co_await downloadModelFile(loraFile, spec.loraSize.value_or(0), loraSha, spec.size, total, progress, cancel);
    }
    if (progress) progress({total, total, QStringLiteral("done")});
    InstalledModel installed{pathOf(spec.file), std::nullopt};
    if (spec.loraFile) installed.adapterPath = pathOf(*spec.loraFile);
    co_return installed;
}

QCoro::Task<> ModelStore::downloadModelFile(QString fileName, qint64 expectedSize, QString expectedDigest,
                                            qint64 before, qint64 total, ProgressCallback progress,
                                            std::shared_ptr<DownloadCancelFlag> cancel) {
    if (verifyModelFile(fileName, expectedSize, expectedDigest)) co_return;
    const QUrl url = options_.filesBaseUrl.resolved(QUrl(fileName));
    if (url.scheme() != QLatin1String("https"))
        throw DownloadError(QStringLiteral("insecure_url"), QStringLiteral("только https"));
    if (!options_.isOnWifi())
        throw DownloadError(QStringLiteral("wifi_required"), QStringLiteral("модель качается только по Wi-Fi"));

    const QString partPath = pathOf(fileName) + QStringLiteral(".part");
    qint64 have = QFileInfo(partPath).isFile() ? QFileInfo(partPath).size() : 0;
    if (have > expectedSize) {
        QFile::remove(partPath);
        have = 0;
    }
    HttpRequest request{"GET", url, {{"Accept", "application/octet-stream"}}, std::nullopt};
    if (have > 0) request.headers.append({"Range", "bytes=" + QByteArray::number(have) + "-"});
    std::unique_ptr<HttpExchange> exchange = http_->start(std::move(request));
    HttpExchange* raw = exchange.get();
    try {
        co_await exchange->head();
    } catch (const HttpError&) {
        throw cutShort();
    }
    const int status = exchange->status();
    bool complete = false;
    if (status == 416 && have == expectedSize) {
        complete = true;  // the part is already whole: verify what is there
    } else if (status == 206) {
        if (rangeStart(exchange->header("Content-Range")) != have) {
            raw->abort();
            throw DownloadError(QStringLiteral("http"), QStringLiteral("ответ не с того места"));
        }
    } else if (status == 200) {
        have = 0;
    } else {
        raw->abort();
        throw DownloadError(QStringLiteral("http"), QStringLiteral("код ") + QString::number(status));
    }

    Sha256 digest;
    QFile part(partPath);
    if (have > 0) {
        if (progress) progress({before, total, QStringLiteral("verify")});
        if (!part.open(QIODevice::ReadOnly) || !co_await addFileInSlices(digest, part)) throw cutShort();
        part.close();
    }
    if (!part.open(have > 0 ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
        throw DownloadError(QStringLiteral("no_space"), QStringLiteral("файл не открылся для записи"));
    qint64 sinceCheck = 0;
    try {
        while (!complete) {
            bool idle = false;
            auto idleTimer = options_.timers->singleShot(options_.idleTimeoutMs, [&idle, raw] {
                idle = true;
                raw->abort();
            });
            std::optional<QByteArray> chunk;
            try {
                chunk = co_await exchange->read();
            } catch (const HttpError&) {
                if (cancel && cancel->cancelled) throw cancelled();
                throw cutShort();
            }
            if (!chunk) break;
            if (cancel && cancel->cancelled) throw cancelled();
            have += chunk->size();
            if (have > expectedSize) throw tooLong();
            digest.add(*chunk);
            if (part.write(*chunk) != chunk->size() || !part.flush())
                throw DownloadError(QStringLiteral("no_space"), QStringLiteral("файл не записан"));
            sinceCheck += chunk->size();
            if (sinceCheck >= options_.wifiRecheckBytes) {
                if (!options_.isOnWifi())
                    throw DownloadError(QStringLiteral("wifi_lost"), QStringLiteral("Wi-Fi пропал — докачаем позже"));
                sinceCheck = 0;
            }
            if (progress) progress({before + have, total, QStringLiteral("download")});
        }
    } catch (const DownloadError& error) {
        raw->abort();
        part.close();
        if (error.code() == QLatin1String("size")) QFile::remove(partPath);
        throw;
    }
    part.close();
    if (have < expectedSize) throw cutShort();
    if (digest.hexDigest() != expectedDigest) {
        QFile::remove(partPath);
        throw DownloadError(QStringLiteral("checksum"), QStringLiteral("сумма sha256 не совпала — файл удалён"));
    }
    installPart(fileName, expectedDigest);
}

QCoro::Task<InstalledModel> ModelStore::importModelFile(ModelSpec spec, QString droppedPath,
                                                        ProgressCallback progress) {
    const qint64 length = QFileInfo(droppedPath).size();
    if (!QFileInfo(droppedPath).isFile() || length != spec.size)
        throw DownloadError(QStringLiteral("size"), QStringLiteral("размер файла не совпадает с моделью ") + spec.id);
    // The copy goes to a file of its own, so a download's part file is never touched; the copy is
    // what is hashed, once, before it becomes the model.
    QDir().mkpath(options_.directory);
    const QString importPath = pathOf(spec.file) + QStringLiteral(".import");
    QFile::remove(importPath);
    if (!QFile::copy(droppedPath, importPath))
        throw DownloadError(QStringLiteral("no_space"), QStringLiteral("файл не скопирован"));
    QFile copy(importPath);
    Sha256 digest;
    const bool read = copy.open(QIODevice::ReadOnly) && co_await addFileInSlices(digest, copy, [&](qint64 done) {
                          if (progress) progress({done, length, QStringLiteral("verify")});
                      });
    copy.close();
    if (!read || copy.size() != spec.size) {
        QFile::remove(importPath);
        throw DownloadError(QStringLiteral("size"), QStringLiteral("файл не прочитан"));
    }
    if (digest.hexDigest() != spec.sha256) {
        QFile::remove(importPath);
        throw DownloadError(QStringLiteral("checksum"), QStringLiteral("сумма sha256 не совпала — это не та модель"));
    }
    const QString path = pathOf(spec.file);
    QFile::remove(path + QStringLiteral(".sha256"));
    QFile::remove(path);
    if (!QFile::rename(importPath, path))
        throw DownloadError(QStringLiteral("no_space"), QStringLiteral("файл модели не переименован"));
    writeSideFile(spec.file, spec.sha256);
    if (progress) progress({length, length, QStringLiteral("done")});
    std::optional<InstalledModel> installed = findInstalledModel(spec);
    if (!installed)
        throw DownloadError(QStringLiteral("size"), QStringLiteral("файл модели не прошёл проверку после копирования"));
    co_return *installed;
}

}  // namespace orvel::ondevice
