/*
 * Runs model imports end to end against a real worker process and checks what stays on disk, which
 * error code the controller reports and which Russian sentence the panel shows. Each test makes a
 * sparse file of the entry's size, starts a controller over a store in a temporary directory and
 * hands the file to importModelFile. The fixture's runtime is shared between controller and test,
 * so the test can ask it for text or whether a model is loaded. start() replaces that runtime, so
 * a test that restarts calls stop() first to free the previous worker.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "FileSizeLimit.h"
#include "core/text/AppStrings.h"
#include "ondevice/controller/OnDeviceModelController.h"
#include "ondevice/panel/OnDeviceModelPanel.h"
#include "ondevice/runtime/LlamaWorkerClient.h"
#include "support/AwaitTask.h"
#include "support/BuildPaths.h"

namespace orvel::ondevice {
using orvel::test::awaitTask;

// Imports of the built-in 2B entry, whose digest is not known, onto the real worker: the file is a
// GGUF of the entry's exact size (the tiny model followed by a hole), so it costs no disk.
namespace {

constexpr int kImportMs = 180000;

// An unreadable file gives empty bytes; sparseFile would then write nothing but a hole, and the
// import could not reach ready.
QByteArray tinyModel() {
    QFile file(orvel::test::besideTestProgram(ORVEL_TINY_MODEL));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes the file takes on disk.
qint64 allocated(const QString& path) {
    struct stat info {};
    // st_blocks counts units of 512 bytes, so a hole adds nothing here, while st_size would give
    // the full length. A failed stat gives -1.
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? qint64(info.st_blocks) * 512 : -1;
}

class ModelImport : public ::testing::Test {
protected:
    std::shared_ptr<OnDeviceModelController> start() {
        runtime = std::make_shared<LlamaWorkerClient>(programDir, workerProcessLauncher(programDir));
        OnDeviceModelController::Parts parts;
        parts.runtime = runtime;
        // The client factory returns null, so in these tests a model can arrive through
        // importModelFile alone.
        parts.store = std::make_shared<ModelStore>(ModelStore::Options{
            modelsDir(), QUrl(QStringLiteral("https://127.0.0.1:1/brain/v1/models/files/")),
            [](const QUrl&) -> std::unique_ptr<data::HttpClient> { return nullptr; }, [] { return false; }});
        // 6 GiB is the amount for which the chooser test expects the 2B entry; with 5 GiB nothing
        // is chosen and there would be no entry to import for.
        parts.memory = [] { return MemoryInfo{6 * 1073741824LL}; };
        auto controller = std::make_shared<OnDeviceModelController>(std::move(parts));
        awaitTask(controller->refresh(), kImportMs);
        return controller;
    }
    void stop() {
        if (runtime) awaitTask(runtime->free(), 20000);
    }
    // Also runs after a failed ASSERT, so the worker is freed on that path too. stop() skips a
    // test that never called start().
    void TearDown() override { stop(); }

    QString modelsDir() const { return dir.filePath(QStringLiteral("models")); }
    QStringList modelFiles() const { return QDir(modelsDir()).entryList(QDir::Files); }
    // A file of the entry's size: `head` and then a hole.
    QString sparseFile(const QByteArray& head) {
        const QString path = dir.filePath(QStringLiteral("Qwen3.5-2B-Q4_K_M.gguf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(head);
        // Growing the file past `head` leaves a hole that reads as zeros, so the length matches
        // the entry without the bytes being written.
        EXPECT_TRUE(file.resize(entry.size));
        return path;
    }
    OnDeviceState importNow(OnDeviceModelController& controller, const QString& path) {
        return awaitTask(controller.importModelFile(path), kImportMs);
    }
    QString noteOf(std::shared_ptr<OnDeviceModelController> controller) {
        OnDeviceModelPanel panel;
        panel.setController(std::move(controller));
        return panel.note();
    }

    QTemporaryDir dir;
    const QString programDir = QCoreApplication::applicationDirPath();
    // Must be the entry the controller chooses by itself, because parts.manifest keeps its
    // default. Reordering the built-in list breaks the index and the file name in sparseFile.
    const ModelSpec entry = builtInModelManifest().models.at(1);
    std::shared_ptr<LlamaWorkerClient> runtime;
};

TEST_F(ModelImport, AGgufThatAnswersIsKeptAndItsDigestCheckedOnEveryStart) {
    ASSERT_TRUE(entry.sha256.isEmpty()) << "the built-in entries name no digest";
    const QString dropped = sparseFile(tinyModel());
    auto controller = start();
    ASSERT_EQ(controller->state(), OnDeviceState::needsDownload);
    EXPECT_FALSE(controller->canDownload());

    // The copy runs off the event loop: a timer keeps firing while it goes on.
    int ticks = 0;
    // Counts ticks strictly between the first copied byte and the last, so ticks before the copy
    // starts or after it ends prove nothing and are left out.
    int ticksWhileCopying = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (controller->state() == OnDeviceState::downloading && controller->progress() &&
            controller->progress()->done > 0 && controller->progress()->done < entry.size)
            ++ticksWhileCopying;
    });
    timer.start(1);
    EXPECT_EQ(importNow(*controller, dropped), OnDeviceState::ready);
    timer.stop();
    EXPECT_GE(ticksWhileCopying, 3) << ticks << " ticks in all";

    const QString installed = QDir(modelsDir()).filePath(entry.file);
    // QDir sorts by name, so the model comes before its .sha256 companion; the exact comparison
    // also rules out a leftover partial copy.
    EXPECT_EQ(modelFiles(), QStringList({entry.file, entry.file + QStringLiteral(".sha256")}));
    EXPECT_LT(allocated(installed), 64 * 1048576) << "the hole stays a hole";
    EXPECT_TRUE(QFile::exists(dropped)) << "the chosen file stays where it was";
    const GenerationRequest hello{QStringLiteral("S"), QStringLiteral("U"), std::nullopt, 8};
    EXPECT_EQ(awaitTask(runtime->generate(hello), 20000).text, QStringLiteral("OK"));

    // A later start hashes the kept file again before it is used.
    stop();
    EXPECT_EQ(start()->state(), OnDeviceState::ready);
    stop();

    // A file changed afterwards is refused and deleted.
    QFile file(installed);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // One byte changed in the middle leaves the length as it was, so comparing sizes could not
    // notice it; the stored digest has to.
    ASSERT_TRUE(file.seek(entry.size / 2));
    file.write("x");
    file.close();
    // start() has put a new client into `runtime`, so the isLoaded() check below is about this
    // start and not the stopped worker.
    auto restarted = start();
    EXPECT_EQ(restarted->state(), OnDeviceState::needsDownload);
    EXPECT_EQ(restarted->lastError()->code, QStringLiteral("changed"));
    EXPECT_FALSE(runtime->isLoaded());
    EXPECT_TRUE(modelFiles().isEmpty());
    EXPECT_EQ(noteOf(restarted), QStringLiteral("Файл модели изменился после установки и удалён. Выберите его снова."));
}

TEST_F(ModelImport, AFileOfTheRightSizeThatIsNoModelIsRefusedAndNothingIsKept) {
    // An empty head makes a file of zeros. The second head needs its explicit length 8, since the
    // zero bytes after the version would otherwise end the string early; with the garbage it is
    // 4104 bytes long.
    const struct {
        const char* name;
        QByteArray head;
    } cases[] = {
        {"zeros", {}},
        {"a GGUF header over garbage", QByteArray("GGUF\x03\0\0\0", 8) + QByteArray(4096, '\xff')},
    };
    // One controller serves both cases, so the second import also shows that a refusal leaves it
    // able to take another file.
    auto controller = start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importNow(*controller, sparseFile(c.head)), OnDeviceState::needsDownload);
        EXPECT_EQ(controller->lastError()->code, QStringLiteral("not_model"));
        EXPECT_TRUE(modelFiles().isEmpty()) << modelFiles().join(u' ').toStdString();
        EXPECT_FALSE(runtime->isLoaded());
        EXPECT_EQ(noteOf(controller),
                  QStringLiteral("Этот файл не подошёл: модель не открылась или не ответила. Ничего не сохранено."));
    }
}

TEST_F(ModelImport, ACancelAFullDiskOrAVanishingFileLeaveNoCopyAndSaySo) {
    const struct {
        const char* name;
        bool fullDisk;
        // Runs once while the copy is under way. The "vanishing" source is cut to 4096 bytes
        // rather than removed, so the copy runs out of data; the full disk case leaves this empty.
        std::function<void(OnDeviceModelController&, const QString& source)> midway;
        const char* code;
        const char* note;
    } cases[] = {
        {"cancel", false, [](OnDeviceModelController& c, const QString&) { c.cancelDownload(); }, "cancelled",
         "Копирование остановлено — ничего не сохранено."},
        {"vanishing file", false, [](OnDeviceModelController&, const QString& source) { QFile::resize(source, 4096); },
         "source_lost", "Файл пропал во время копирования — ничего не сохранено."},
        {"full disk", true, {}, "no_space", "Мало места на этом компьютере — ничего не сохранено."},
    };
    auto controller = start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = sparseFile(tinyModel());
        bool done = false;
        const QMetaObject::Connection watching =
            QObject::connect(controller.get(), &OnDeviceModelController::progressChanged, [&] {
                // Waits until some bytes are copied, so the action hits a running copy. `done`
                // keeps later progress signals from repeating it, and an empty `midway` must not
                // be called.
                if (done || !c.midway || !controller->progress() || controller->progress()->done == 0) return;
                done = true;
                c.midway(*controller, source);
            });
        {
            // Set up after the source exists and gone at the closing brace, so the 1 MiB limit
            // covers the import and neither sparseFile nor the next case.
            std::optional<test::FileSizeLimit> limit;
            if (c.fullDisk) limit.emplace(1048576);
            EXPECT_EQ(importNow(*controller, source), OnDeviceState::needsDownload);
        }
        // The lambda holds references to locals of this loop pass, while the controller lives on
        // into the next one, so the connection must end here.
        QObject::disconnect(watching);
        EXPECT_EQ(controller->lastError()->code, QString::fromLatin1(c.code));
        EXPECT_TRUE(modelFiles().isEmpty()) << modelFiles().join(u' ').toStdString();
        EXPECT_EQ(noteOf(controller), QString::fromUtf8(c.note));
    }
}

}  // namespace

}  // namespace orvel::ondevice
