/*
 * Installs model files into one folder, either by a resumable HTTPS download or by copying a local
 * file, and answers whether an entry is installed. Both ways write to a separate file first, check
 * it against what the entry states, and only then rename it to its final name. The side file with
 * the digest marks a finished install, so it is removed first and written last. Lookups rely on
 * that mark and do not hash the model again. An entry with no digest can only be imported:
 * acceptImport or discardImport settles it, and checkRecordedDigest later compares the file with
 * the digest recorded.
 */
#include "ondevice/models/ModelStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>

#include "data/hash/Sha256.h"

namespace orvel::ondevice {

using data::HttpError;
using data::HttpExchange;
using data::HttpRequest;

namespace {

DownloadError cancelled() { return DownloadError(QStringLiteral("cancelled")); }
DownloadError cutShort() {
    return DownloadError(QStringLiteral("http"), QStringLiteral("связь оборвалась — докачаем позже"));
}
DownloadError tooLong() { return DownloadError(QStringLiteral("size"), QStringLiteral("файл больше ожидаемого")); }

DownloadError noSpace(qint64 need, qint64 free) {
    return DownloadError(
        QStringLiteral("no_space"),
        QStringLiteral("нужно %1 байт, свободно %2").arg(QString::number(need), QString::number(free)));
}
// Shares its code with noSpace, so a failed write and a full disk lead callers to the same
// handling and the same text.
DownloadError writeFailed() { return DownloadError(QStringLiteral("no_space"), QStringLiteral("файл не записан")); }

// GGUF files begin with these four bytes.
bool looksLikeGguf(const QString& path) {
    // A file shorter than four bytes gives a shorter read, which does not compare equal, so it is
    // refused as well.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("GGUF");
}

// None means the space is unknown, and both callers then skip their check instead of refusing the
// install.
std::optional<qint64> systemFreeSpace(const QString& directory) {
    const QStorageInfo storage(directory);
    if (!storage.isValid() || !storage.isReady()) return std::nullopt;
    return storage.bytesAvailable();
}

// The first byte of "Content-Range: bytes <first>-<last>/<total>", or -1.
qint64 rangeStart(const QByteArray& header) {
    // Eighteen digits at most keep the number within qint64, so the conversion cannot overflow.
    // "bytes 300-999/1000" gives 300; a missing or malformed header gives -1, which no part length
    // equals.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*bytes\s+(\d{1,18})-(\d{1,18})/(\d{1,18}|\*)\s*$)"));
    const auto match = pattern.match(QString::fromLatin1(header));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

}  // namespace

// Codes after which the same download can simply be started again: "wifi_required" is thrown
// before the part file is touched, and the other three leave it in place to be resumed.
bool isRetryableDownloadError(const QString& code) {
    return code == QLatin1String("wifi_required") || code == QLatin1String("wifi_lost") ||
           code == QLatin1String("http") || code == QLatin1String("cancelled");
}

// The trailing slash matters: resolving a file name against the result then appends it, where
// without the slash it would replace "files".
QUrl modelFilesBaseUrl(const QUrl& serviceBase) {
    return serviceBase.resolved(QUrl(QStringLiteral("brain/v1/models/files/")));
}

ModelStore::ModelStore(Options options) : freeSpace(systemFreeSpace), options_(std::move(options)) {
    // Reads options_ and not the parameter, which has been moved from by now.
    http_ = options_.httpClientFor(options_.filesBaseUrl);
}

QString ModelStore::pathOf(const QString& fileName) const { return QDir(options_.directory).filePath(fileName); }

// A cheap check that reads no model bytes: it compares the length and the recorded digest only, so
// a change that keeps the length goes unnoticed here. Trimming lets a side file end with a
// newline.
bool ModelStore::verifyModelFile(const QString& fileName, qint64 expectedSize, const QString& expectedDigest) const {
    const QFileInfo model(pathOf(fileName));
    QFile side(pathOf(fileName) + QStringLiteral(".sha256"));
    if (!model.isFile() || model.size() != expectedSize || !side.open(QIODevice::ReadOnly)) return false;
    return QString::fromUtf8(side.read(256)).trimmed() == expectedDigest;
}

std::optional<InstalledModel> ModelStore::findInstalledModel(const ModelSpec& spec) const {
    // With no digest to compare against, the side file must at least hold a well-formed one. It is
    // handed back as recordedDigest so the caller can run checkRecordedDigest before using the
    // file. Entries with an adapter are not accepted this way.
    if (spec.sha256.isEmpty()) {
        const QFileInfo model(pathOf(spec.file));
        QFile side(pathOf(spec.file) + QStringLiteral(".sha256"));
        if (spec.loraFile || !model.isFile() || model.size() != spec.size || !side.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QString recorded = QString::fromUtf8(side.read(256)).trimmed();
        if (!isSha256Hex(recorded)) return std::nullopt;
        return InstalledModel{pathOf(spec.file), std::nullopt, recorded, std::nullopt};
    }
    if (!verifyModelFile(spec.file, spec.size, spec.sha256)) return std::nullopt;
    InstalledModel installed{pathOf(spec.file), std::nullopt, std::nullopt, std::nullopt};
    if (spec.loraFile) {
        // No file has the size -1, so an adapter whose size is not stated never counts as
        // installed.
        if (!verifyModelFile(*spec.loraFile, spec.loraSize.value_or(-1), spec.loraSha256.value_or(QString())))
            return std::nullopt;
        installed.adapterPath = pathOf(*spec.loraFile);
    }
    return installed;
}

void ModelStore::writeSideFile(const QString& fileName, const QString& digest) const {
    // QSaveFile writes to a temporary file and puts it in place on commit, so a reader never meets
    // half a digest. Comparing bytes with characters works because a hex digest is plain ASCII.
    QSaveFile side(pathOf(fileName) + QStringLiteral(".sha256"));
    if (!side.open(QIODevice::WriteOnly) || side.write(digest.toUtf8()) != digest.size() || !side.commit())
        throw DownloadError(QStringLiteral("no_space"), QStringLiteral("не записан файл суммы"));
}

void ModelStore::installPart(const QString& fileName, const QString& digest) const {
    const QString path = pathOf(fileName);
    // The old digest goes first, so an interruption at any later step cannot leave it beside a
    // different model. The old model must go too, because QFile::rename does not overwrite an
    // existing file.
    QFile::remove(path + QStringLiteral(".sha256"));
    QFile::remove(path);
    if (!QFile::rename(path + QStringLiteral(".part"), path))
        throw DownloadError(QStringLiteral("no_space"), QStringLiteral("файл модели не переименован"));
    writeSideFile(fileName, digest);
}

QCoro::Task<InstalledModel> ModelStore::downloadModelFiles(ModelSpec spec, std::shared_ptr<DownloadCancelFlag> cancel,
                                                           ProgressCallback progress) {
    // Checked for both files before any transfer, so a model is not fetched only to find that its
    // adapter cannot be verified.
    if (spec.sha256.isEmpty() || (spec.loraFile && spec.loraSha256.value_or(QString()).isEmpty()))
        throw DownloadError(QStringLiteral("no_digest"), QStringLiteral("сумма sha256 модели неизвестна"));
    QDir().mkpath(options_.directory);
    const qint64 total = spec.size + spec.loraSize.value_or(0);
    if (const std::optional<qint64> free = freeSpace ? freeSpace(options_.directory) : std::nullopt) {
        // For a total of 1005 bytes this is (11055 + 9) / 10 = 1106, the integer form of 1105.5
        // rounded up. The whole total is asked for even when a part file already holds some of it.
        const qint64 need = (total * 11 + 9) / 10;  // the ceiling of total × 1.1
        if (*free < need) throw noSpace(need, *free);
    }
    co_await downloadModelFile(spec.file, spec.size, spec.sha256, 0, total, progress, cancel);
    if (spec.loraFile) {
        const QString loraFile = *spec.loraFile;
        const QString loraSha = spec.loraSha256.value_or(QString());
        // Passing the model's size as the offset keeps one running count over both files: with a
        // model of 900 bytes and an adapter of 100, the adapter starts at 900 of 1000.
        co_await downloadModelFile(loraFile, spec.loraSize.value_or(0), loraSha, spec.size, total, progress, cancel);
    }
    if (progress) progress({total, total, QStringLiteral("done")});
    InstalledModel installed{pathOf(spec.file), std::nullopt, std::nullopt, std::nullopt};
    if (spec.loraFile) installed.adapterPath = pathOf(*spec.loraFile);
    co_return installed;
}

QCoro::Task<> ModelStore::downloadModelFile(QString fileName, qint64 expectedSize, QString expectedDigest,
                                            qint64 before, qint64 total, ProgressCallback progress,
                                            std::shared_ptr<DownloadCancelFlag> cancel) {
    // A file already installed is skipped, so a retry after the adapter failed does not fetch the
    // model again.
    if (verifyModelFile(fileName, expectedSize, expectedDigest)) co_return;
    const QUrl url = options_.filesBaseUrl.resolved(QUrl(fileName));
    if (url.scheme() != QLatin1String("https"))
        throw DownloadError(QStringLiteral("insecure_url"), QStringLiteral("только https"));
    if (!options_.isOnWifi())
        throw DownloadError(QStringLiteral("wifi_required"), QStringLiteral("модель качается только по Wi-Fi"));

    const QString partPath = pathOf(fileName) + QStringLiteral(".part");
    qint64 have = QFileInfo(partPath).isFile() ? QFileInfo(partPath).size() : 0;
    // A part longer than the expected file cannot be the beginning of it, so the download starts
    // over. A part of exactly the expected length is kept and leads to the 416 case below.
    if (have > expectedSize) {
        QFile::remove(partPath);
        have = 0;
    }
    HttpRequest request{"GET", url, {{"Accept", "application/octet-stream"}}, std::nullopt};
    // With 300 bytes on disk this asks for "bytes=300-", the rest of the file.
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
        // The body is appended to the part, so it must begin exactly where the part ends; any
        // other start would leave a gap or repeat bytes.
        if (rangeStart(exchange->header("Content-Range")) != have) {
            raw->abort();
            throw DownloadError(QStringLiteral("http"), QStringLiteral("ответ не с того места"));
        }
    } else if (status == 200) {
        // The server sent the whole file despite any Range header. Zero here makes the writer
        // below start the part afresh instead of appending to it.
        have = 0;
    } else {
        raw->abort();
        throw DownloadError(QStringLiteral("http"), QStringLiteral("код ") + QString::number(status));
    }

    // The bytes are written and hashed on the file thread; a partial file is hashed there first.
    if (have > 0 && progress) progress({before, total, QStringLiteral("verify")});
    auto writer = std::make_unique<ChunkWriter>(partPath, have > 0);
    qint64 sinceCheck = 0;
    std::optional<DownloadError> failure;
    try {
        while (!complete) {
            bool idle = false;
            // A new timer for each read, so the limit measures silence between chunks and not the
            // length of the whole download.
            auto idleTimer = options_.timers->singleShot(options_.idleTimeoutMs, [&idle, raw] {
                idle = true;
                raw->abort();
            });
            std::optional<QByteArray> chunk;
            try {
                chunk = co_await exchange->read();
            } catch (const HttpError&) {
                // A read can fail while a cancel is pending, so the flag decides whether this is
                // reported as a cancel or as a lost connection.
                if (cancel && cancel->cancelled) throw cancelled();
                throw cutShort();
            }
            // No chunk means the body has ended; whether it was long enough is judged after the
            // writer has finished.
            if (!chunk) break;
            if (cancel && cancel->cancelled) throw cancelled();
            if (writer->failed()) throw writeFailed();
            // Counted before the chunk is queued, so bytes beyond the expected size are never
            // handed to the writer.
            have += chunk->size();
            if (have > expectedSize) throw tooLong();
            // Taken now because the chunk is moved away on the next line.
            const qint64 length = chunk->size();
            writer->add(std::move(*chunk));
            sinceCheck += length;
            // The links are looked at again after each wifiRecheckBytes received, not on each
            // chunk: with the default 8388608 and chunks of 65536 bytes, after every 128 chunks.
            if (sinceCheck >= options_.wifiRecheckBytes) {
                if (!options_.isOnWifi())
                    throw DownloadError(QStringLiteral("wifi_lost"), QStringLiteral("Wi-Fi пропал — докачаем позже"));
                sinceCheck = 0;
            }
            if (progress) progress({before + have, total, QStringLiteral("download")});
        }
    } catch (const DownloadError& error) {
        raw->abort();
        // C++ allows no co_await inside a catch handler, so the error is kept here and thrown
        // again once the writer has finished.
        failure = error;
    }
    // What was queued is written before the part file is judged.
    const std::optional<QString> digest = co_await writer->finish();
    writer.reset();
    // A full disk keeps no part file: it could not grow anyway.
    if (!digest) {
        QFile::remove(partPath);
        throw writeFailed();
    }
    if (failure) {
        // Only an overlong body makes the part worthless. After a cancel, a lost link or a broken
        // connection it stays, and the next attempt resumes from its length.
        if (failure->code() == QLatin1String("size")) QFile::remove(partPath);
        throw *failure;
    }
    if (have < expectedSize) throw cutShort();
    // The digest covers the resumed beginning as well, so a part left from different contents is
    // caught here. It has to be deleted: a whole but wrong part would otherwise be picked up again
    // by each retry.
    if (*digest != expectedDigest) {
        QFile::remove(partPath);
        throw DownloadError(QStringLiteral("checksum"), QStringLiteral("сумма sha256 не совпала — файл удалён"));
    }
    installPart(fileName, expectedDigest);
}

QCoro::Task<InstalledModel> ModelStore::importModelFile(ModelSpec spec, QString droppedPath, ProgressCallback progress,
                                                        std::shared_ptr<DownloadCancelFlag> cancel) {
    const QFileInfo dropped(droppedPath);
    // The exact size is required before anything is copied, which turns away most wrong files at
    // no cost.
    if (!dropped.isFile() || dropped.size() != spec.size)
        throw DownloadError(QStringLiteral("size"), QStringLiteral("размер файла не совпадает с моделью ") + spec.id);
    const bool digestKnown = !spec.sha256.isEmpty();
    if (!digestKnown && !looksLikeGguf(droppedPath))
        throw DownloadError(QStringLiteral("not_model"), QStringLiteral("это не файл модели GGUF"));
    QDir().mkpath(options_.directory);
    // Only the model's own size is needed here, without the tenth that a download adds.
    if (const std::optional<qint64> free = freeSpace ? freeSpace(options_.directory) : std::nullopt;
        free && *free < spec.size)
        throw noSpace(spec.size, *free);
    // The copy goes to a file of its own, so a download's part file is never touched; it is hashed
    // as it is written.
    const QString importPath = pathOf(spec.file) + QStringLiteral(".import");
    const qint64 length = spec.size;
    if (progress) progress({0, length, QStringLiteral("verify")});
    const BytesProgress copying = [progress, length](qint64 done) {
        if (progress) progress({done, length, QStringLiteral("verify")});
    };
    // Awaited in a statement of its own (GCC 12: core/async/Spawn.cpp).
    QCoro::Task<FileJobResult> copy = copyAndHashFile(droppedPath, importPath, length, cancel, copying);
    const FileJobResult copied = co_await std::move(copy);
    switch (copied.end) {
        case FileJobEnd::done:
            break;
        case FileJobEnd::cancelled:
            throw cancelled();
        case FileJobEnd::sourceLost:
            throw DownloadError(QStringLiteral("source_lost"), QStringLiteral("файл пропал во время копирования"));
        case FileJobEnd::writeFailed:
            throw writeFailed();
    }
    // Without a known digest there is nothing to compare; the computed one is passed on as
    // pendingDigest instead.
    if (digestKnown && copied.digest != spec.sha256) {
        QFile::remove(importPath);
        throw DownloadError(QStringLiteral("checksum"), QStringLiteral("сумма sha256 не совпала — это не та модель"));
    }
    const QString path = pathOf(spec.file);
    // The side file goes before the model, as in installPart, so the old digest never stands
    // beside the new copy.
    QFile::remove(path + QStringLiteral(".sha256"));
    QFile::remove(path);
    if (!QFile::rename(importPath, path)) {
        QFile::remove(importPath);
        throw DownloadError(QStringLiteral("no_space"), QStringLiteral("файл модели не переименован"));
    }
    // With no side file written, findInstalledModel does not report this copy until acceptImport
    // records the digest. No "done" is sent either, since the model still has to be tried.
    if (!digestKnown) co_return InstalledModel{path, std::nullopt, std::nullopt, copied.digest};
    writeSideFile(spec.file, spec.sha256);
    if (progress) progress({length, length, QStringLiteral("done")});
    std::optional<InstalledModel> installed = findInstalledModel(spec);
    if (!installed)
        throw DownloadError(QStringLiteral("size"), QStringLiteral("файл модели не прошёл проверку после копирования"));
    co_return *installed;
}

// Writing the side file is the whole acceptance: from then on findInstalledModel finds the entry.
void ModelStore::acceptImport(const ModelSpec& spec, const QString& digest) const { writeSideFile(spec.file, digest); }

void ModelStore::discardImport(const ModelSpec& spec) const {
    QFile::remove(pathOf(spec.file) + QStringLiteral(".sha256"));
    QFile::remove(pathOf(spec.file));
}

QCoro::Task<> ModelStore::checkRecordedDigest(ModelSpec spec, InstalledModel installed,
                                              std::shared_ptr<DownloadCancelFlag> cancel, ProgressCallback progress) {
    // Entries whose digest the manifest states carry no recorded digest and return at once,
    // without hashing.
    if (!installed.recordedDigest) co_return;
    const qint64 length = spec.size;
    if (progress) progress({0, length, QStringLiteral("verify")});
    const BytesProgress hashing = [progress, length](qint64 done) {
        if (progress) progress({done, length, QStringLiteral("verify")});
    };
    QCoro::Task<FileJobResult> hash = hashModelFile(installed.modelPath, length, cancel, hashing);
    const FileJobResult hashed = co_await std::move(hash);
    // A cancel proves nothing about the file, so it is kept. Any other unfinished hash, such as a
    // file that could not be read to its end, is treated like a changed one.
    if (hashed.end == FileJobEnd::cancelled) throw cancelled();
    if (hashed.end != FileJobEnd::done || hashed.digest != *installed.recordedDigest) {
        discardImport(spec);
        throw DownloadError(QStringLiteral("changed"), QStringLiteral("файл модели изменился — удалён"));
    }
    if (progress) progress({length, length, QStringLiteral("done")});
}

}  // namespace orvel::ondevice
