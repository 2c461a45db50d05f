/*
 * Runs ModelStore against a local test backend and checks how a model file is downloaded, resumed,
 * imported, verified and refused. The fixture owns the backend, a temporary folder and a
 * 100000-byte model whose spec carries the matching size and digest. A test registers a handler
 * for the file's URL, builds a store over the same folder and awaits a task. It then compares the
 * error text, the size of the .part file and the requests the backend recorded. The folder
 * outlives each store, so a part file left by one attempt is there for the next.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FileSizeLimit.h"
#include "data/tls/NetPolicy.h"
#include "ondevice/models/ModelStore.h"
#include "support/AwaitTask.h"
#include "support/BackendPins.h"
#include "support/TestBackend.h"

namespace orvel::ondevice {
using orvel::test::awaitTask;
using orvel::test::TestResponse;

namespace {

// The values step by 7 and wrap at 256 (3, 10, 17, ... 255, 6), so the pattern repeats only every
// 256 bytes. Resuming at 40000, which is no multiple of 256, with bytes from the wrong offset
// therefore changes the content and the digest.
QByteArray modelBytes(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = char(i * 7 + 3);
    return bytes;
}

QString sha(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

class ModelStoreTest : public ::testing::Test {
protected:
    // The body runs after the default member initializers, so `data` is already filled when its
    // size and digest are taken.
    ModelStoreTest() {
        spec.id = QStringLiteral("tiny");
        spec.file = QStringLiteral("tiny.gguf");
        spec.size = data.size();
        spec.sha256 = sha(data);
    }
    // Each call replaces the previous store, so a reference from an earlier call is dead
    // afterwards. Use `store_` to ask the same store again. An empty `base` means the backend's
    // https origin.
    ModelStore& store(QUrl base = {}) {
        if (base.isEmpty()) base = modelFilesBaseUrl(backend.httpsOrigin());
        store_ = std::make_unique<ModelStore>(ModelStore::Options{dir.path() + QStringLiteral("/models"), base,
                                                                  data::httpClientFactory(test::backendPins()),
                                                                  [this] { return wifi; }});
        return *store_;
    }
    void serve(std::function<TestResponse(const test::RecordedRequest&)> handler) {
        backend.http().route("GET", "/brain/v1/models/files/tiny.gguf", std::move(handler));
    }
    // Runs the task to its end and turns a DownloadError into its text, code and message together.
    // A task that succeeds gives "no failure", so the comparison in the test fails with a readable
    // value. Other exceptions pass through.
    QString failureOf(QCoro::Task<InstalledModel> task) {
        try {
            awaitTask(std::move(task));
        } catch (const DownloadError& error) {
            return error.toString();
        }
        return QStringLiteral("no failure");
    }
    QString part() const { return dir.path() + QStringLiteral("/models/tiny.gguf.part"); }
    // -1 means that no part file exists, which keeps it apart from an empty one of size 0.
    qint64 partSize() const { return QFileInfo(part()).isFile() ? QFileInfo(part()).size() : -1; }
    QList<test::RecordedRequest> gets() { return backend.http().requestsTo("/brain/v1/models/files/tiny.gguf"); }

    test::TestBackend backend;
    QTemporaryDir dir;
    QByteArray data = modelBytes(100000);
    ModelSpec spec;
    bool wifi = true;
    // Declared last and so destroyed first, while the backend, the folder and the `wifi` flag its
    // lambda reads still exist.
    std::unique_ptr<ModelStore> store_;
};

TEST_F(ModelStoreTest, ACutDownloadResumesWithARangeAndInstallsTheVerifiedFile) {
    serve([this](const test::RecordedRequest& r) {
        TestResponse response = TestResponse::rangedFile(r, data);
        // Only a request without a range is cut, so the first attempt stops at 40000 bytes and the
        // resumed one can fetch the remaining 60000.
        if (!r.hasHeader("range")) response.cutAfter = 40000;
        return response;
    });
    ModelStore& s = store();
    EXPECT_EQ(failureOf(s.downloadModelFiles(spec, std::make_shared<DownloadCancelFlag>(), {})),
              QStringLiteral("DownloadError(http: связь оборвалась — докачаем позже)"));
    EXPECT_EQ(partSize(), 40000);
    std::vector<DownloadProgress> reports;
    const InstalledModel installed = awaitTask(
        s.downloadModelFiles(spec, std::make_shared<DownloadCancelFlag>(), [&](auto p) { reports.push_back(p); }));
    // The assertion ends the test before `gets()[1]` could index past the list.
    ASSERT_EQ(gets().size(), 2);
    EXPECT_EQ(gets()[1].header("range"), "bytes=40000-");
    // A resumed run reports the verify phase at 0 first, and its last report is done at 100000 of
    // 100000.
    EXPECT_EQ(reports.front(), (DownloadProgress{0, data.size(), QStringLiteral("verify")}));
    EXPECT_EQ(reports.back(), (DownloadProgress{data.size(), data.size(), QStringLiteral("done")}));
    QFile file(installed.modelPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), data);
    EXPECT_TRUE(s.findInstalledModel(spec));
    EXPECT_EQ(partSize(), -1);
    // Installed: no further request.
    awaitTask(s.downloadModelFiles(spec, std::make_shared<DownloadCancelFlag>(), {}));
    EXPECT_EQ(gets().size(), 2);
}

// The first case keeps the length and changes byte 5 from 38 to 33 ('!'), so only the digest can
// tell. The second serves 100001 bytes and is refused for its size. Neither may leave a part file,
// since a later resume would build on bad bytes.
TEST_F(ModelStoreTest, BadFilesAreDeletedWithTheirError) {
    struct Case {
        const char* name;
        QByteArray served;
        const char* error;
    } cases[] = {
        {"wrong digest", modelBytes(100000).replace(5, 1, "!"),
         "DownloadError(checksum: сумма sha256 не совпала — файл удалён)"},
        {"one byte too long", modelBytes(100000) + "x", "DownloadError(size: файл больше ожидаемого)"},
    };
    for (const Case& c : cases) {
        const QByteArray served = c.served;
        // The handler stays registered after this iteration's locals are gone, so it holds its own
        // copy of the bytes.
        serve([served](const test::RecordedRequest& r) { return TestResponse::rangedFile(r, served); });
        EXPECT_EQ(failureOf(store().downloadModelFiles(spec, std::make_shared<DownloadCancelFlag>(), {})),
                  QString::fromUtf8(c.error))
            << c.name;
        EXPECT_EQ(partSize(), -1) << c.name;
        EXPECT_FALSE(store_->findInstalledModel(spec)) << c.name;
    }
}

// Both refusals share one connection count at the end, and zero shows that neither attempt reached
// the backend.
TEST_F(ModelStoreTest, PlainHttpAndMissingWifiAreRefusedBeforeAnyConnection) {
    QUrl plain = modelFilesBaseUrl(backend.httpsOrigin());
    plain.setScheme(QStringLiteral("http"));
    EXPECT_EQ(failureOf(store(plain).downloadModelFiles(spec, std::make_shared<DownloadCancelFlag>(), {})),
              QStringLiteral("DownloadError(insecure_url: только https)"));
    // Cleared only after the plain http check, so that the first refusal can come from the scheme
    // alone.
    wifi = false;
    EXPECT_EQ(failureOf(store().downloadModelFiles(spec, std::make_shared<DownloadCancelFlag>(), {})),
              QStringLiteral("DownloadError(wifi_required: модель качается только по Wi-Fi)"));
    EXPECT_EQ(backend.http().connectionCount(), 0);
}

TEST_F(ModelStoreTest, CancelKeepsTheBytesForTheNextResume) {
    serve([this](const test::RecordedRequest& r) {
        TestResponse response = TestResponse::rangedFile(r, data);
        response.chunkSize = 16384;
        // The first response stops after one chunk of 16384 bytes, which leaves the download
        // unfinished while the flag is raised. The request with a range is not held and can
        // complete.
        if (!r.hasHeader("range")) response.holdAfterFirstChunk = true;
        return response;
    });
    auto cancel = std::make_shared<DownloadCancelFlag>();
    ModelStore& s = store();
    test::Watched<InstalledModel> running(s.downloadModelFiles(spec, cancel, [&](const DownloadProgress& p) {
        if (p.phase == QLatin1String("download") && p.done > 0) cancel->cancelled = true;
    }));
    // Waits for both conditions: bytes in the part file, so there is something to resume, and the
    // flag set by the progress callback. Only then is the held response released, so the rest
    // arrives at a download already cancelled.
    ASSERT_TRUE(test::spinUntil([&] { return partSize() > 0 && cancel->cancelled; }));
    backend.http().releaseHeld();
    ASSERT_TRUE(test::spinUntil([&] { return running.done(); }));
    EXPECT_THROW(running.get(), DownloadError);
    const qint64 kept = partSize();
    EXPECT_GT(kept, 0);
    // Needs a fresh flag, because the first one stays cancelled.
    awaitTask(s.downloadModelFiles(spec, std::make_shared<DownloadCancelFlag>(), {}));
    // How many bytes were kept depends on timing, so the expected range is built from the measured
    // size: 16384 kept bytes give "bytes=16384-".
    EXPECT_EQ(gets().last().header("range"), "bytes=" + QByteArray::number(kept) + "-");
    EXPECT_TRUE(s.findInstalledModel(spec));
}

TEST_F(ModelStoreTest, NoRoomNoDigestOrAWriteThatFailsKeepsNoPartFile) {
    serve([this](const test::RecordedRequest& r) {
        TestResponse response = TestResponse::rangedFile(r, data);
        response.chunkSize = 8192;
        return response;
    });
    ModelStore& s = store();
    // Replaces the store's free space lookup. The error asks for 110000 bytes, 10000 more than the
    // model itself, so a disk with room for exactly the file is not enough.
    s.freeSpace = [](const QString&) { return std::optional<qint64>(1000); };
    EXPECT_EQ(failureOf(s.downloadModelFiles(spec, std::make_shared<DownloadCancelFlag>(), {})),
              QStringLiteral("DownloadError(no_space: нужно 110000 байт, свободно 1000)"));
    s.freeSpace = {};
    // A copy, since the last step still needs `spec` with its digest.
    ModelSpec unknown = spec;
    unknown.sha256.clear();
    EXPECT_EQ(failureOf(s.downloadModelFiles(unknown, std::make_shared<DownloadCancelFlag>(), {})),
              QStringLiteral("DownloadError(no_digest: сумма sha256 модели неизвестна)"));
    // Has to stand before the next block, which does connect. Up to here both refusals came
    // without a connection.
    EXPECT_EQ(backend.http().connectionCount(), 0);
    {
        // With chunks of 8192 bytes two fit in the 16384-byte limit and the third goes over it, so
        // the write fails in the middle of the download. The limit is held for this block only.
        const test::FileSizeLimit full(16384);
        EXPECT_EQ(failureOf(s.downloadModelFiles(spec, std::make_shared<DownloadCancelFlag>(), {})),
                  QStringLiteral("DownloadError(no_space: файл не записан)"));
    }
    EXPECT_EQ(partSize(), -1);
    EXPECT_FALSE(s.findInstalledModel(spec));
}

// The part file already holds all 100000 bytes, so a range from byte 100000 has nothing left to
// cover. The store has to take that answer as a reason to verify what it has, not as a failed
// download.
TEST_F(ModelStoreTest, ACompletePartAnswered416IsVerifiedAndInstalled) {
    // No store has run yet, and QFile does not create missing folders when it opens a file.
    QDir().mkpath(dir.path() + QStringLiteral("/models"));
    QFile file(part());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    serve([this](const test::RecordedRequest& r) { return TestResponse::rangedFile(r, data); });
    awaitTask(store().downloadModelFiles(spec, std::make_shared<DownloadCancelFlag>(), {}));
    EXPECT_TRUE(store_->findInstalledModel(spec));
}

TEST_F(ModelStoreTest, AnImportCopiesAndVerifiesAndLeavesTheDroppedFile) {
    const QString dropped = dir.filePath(QStringLiteral("dropped.gguf"));
    QFile file(dropped);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    // A part file of 7 bytes stands in for a download in progress. The import must work beside it
    // and leave it as it is.
    QDir().mkpath(dir.path() + QStringLiteral("/models"));
    QFile running(part());
    ASSERT_TRUE(running.open(QIODevice::WriteOnly));
    running.write("partial");
    running.close();

    ModelSpec other = spec;
    other.sha256 = QString(64, QLatin1Char('0'));
    EXPECT_EQ(failureOf(store().importModelFile(other, dropped, {})),
              QStringLiteral("DownloadError(checksum: сумма sha256 не совпала — это не та модель)"));
    // Starts again from `spec`, so the digest is right and only the size is off, 100001 against
    // 100000.
    other = spec;
    other.size += 1;
    EXPECT_EQ(failureOf(store_->importModelFile(other, dropped, {})),
              QStringLiteral("DownloadError(size: размер файла не совпадает с моделью tiny)"));
    EXPECT_FALSE(store_->findInstalledModel(spec));

    const InstalledModel installed = awaitTask(store_->importModelFile(spec, dropped, {}));
    EXPECT_TRUE(QFile::exists(dropped));
    // Still the 7 bytes of "partial", so the import did not write through the download's part
    // file.
    EXPECT_EQ(partSize(), 7);
    // The installed model has a side file with its hex digest and nothing else, not even a line
    // end.
    QFile side(installed.modelPath + QStringLiteral(".sha256"));
    ASSERT_TRUE(side.open(QIODevice::ReadOnly));
    EXPECT_EQ(side.readAll(), spec.sha256.toLatin1());
    EXPECT_TRUE(store_->verifyModelFile(spec.file, spec.size, spec.sha256));
}

}  // namespace

}  // namespace orvel::ondevice
