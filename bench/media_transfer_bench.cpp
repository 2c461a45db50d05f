// A 100 MiB file uploaded and downloaded through the media client over TLS on loopback, against the
// test backend's media service running in a child process (so that only the client's memory counts).
// Counters: the client's peak resident growth (over its size before any file content) during the upload (read from
// disk, hash, PUT) and the download (ranged GET, size check, saved to disk), each as MiB and as a multiple of the file;
// the longest gap of a 5 ms timer on the interface thread while hashing and sending; the disk read time.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "chats/conversation/FileHandoff.h"
#include "data/net/ApiClient.h"
#include "data/tls/NetPolicy.h"
#include "media/api/MediaApi.h"
#include "media/send/FileReader.h"
#include "support/TestBackend.h"
#include "support/TestBackendMedia.h"

using namespace orvel;

namespace {

constexpr qint64 kFileBytes = 100LL * 1024 * 1024;
constexpr double kMiB = 1024.0 * 1024.0;

// A /proc/self/status figure in bytes ("VmRSS", "VmHWM").
qint64 statusBytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key)) + 1).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Resets the peak to the current resident size and returns that size.
qint64 resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    return statusBytes("VmRSS");
}

// The longest pause between two ticks of a 5 ms timer while it runs.
struct GapMeter {
    GapMeter() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { longest = std::max(longest, clock.restart()); });
    }
    void start() {
        longest = 0;
        clock.start();
        timer.start();
    }
    qint64 stop() {
        timer.stop();
        return std::max(longest, clock.elapsed());
    }
    QTimer timer;
    QElapsedTimer clock;
    qint64 longest = 0;
};

QUrl gOrigin;
QString gRootPem;

void BM_Transfer100MiB(benchmark::State& state) {
    auto pins =
        std::make_shared<const data::PinConfig>(QStringList{gRootPem}, QSet<QString>{QStringLiteral("127.0.0.1")});
    data::ApiClient::Options options;
    options.baseUrl = gOrigin;
    options.timeoutMs = 300000;
    options.readAccessToken = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("bench"); };
    options.httpClient = data::httpClientForPolicy(pins, gOrigin);
    media::MediaApi api(std::make_shared<data::ApiClient>(std::move(options)));
    QTemporaryDir dir;
    GapMeter gaps;
    // Growth is counted from the resident size before any file content, so memory an earlier phase
    // left with the allocator counts against the later one: the figures are upper bounds.
    const qint64 base = statusBytes("VmRSS");
    int round = 0;
    double upPeak = 0, downPeak = 0, gap = 0, readMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = dir.filePath(QStringLiteral("big.bin"));
        {
            QByteArray content(kFileBytes, char('a' + round++ % 26));  // new content each round: no de-duplication
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(content);
        }
        state.ResumeTiming();

        resetPeak();
        QElapsedTimer reading;
        reading.start();
        std::optional<QByteArray> bytes = media::readFileUpTo(path, kFileBytes);
        readMs = double(reading.elapsed());
        gaps.start();
        const data::Attachment sent = QCoro::waitFor(api.uploadFile(std::move(*bytes), QStringLiteral("big.bin")));
        gap = std::max(gap, double(gaps.stop()));
        bytes.reset();
        upPeak = std::max(upPeak, double(statusBytes("VmHWM") - base));

        resetPeak();
        {
            auto buffer = std::make_shared<QByteArray>();
            const QByteArray got = QCoro::waitFor(api.downloadFile(sent, buffer));
            if (!chats::writeUniqueDownload(dir.filePath(QStringLiteral("Downloads")), sent.name, got))
                state.SkipWithError("could not save the download");
        }
        downPeak = std::max(downPeak, double(statusBytes("VmHWM") - base));
        QFile::remove(dir.filePath(QStringLiteral("Downloads/big.bin")));
    }
    state.counters["upload_peak_MiB"] = upPeak / kMiB;
    state.counters["upload_peak_x_file"] = upPeak / double(kFileBytes);
    state.counters["download_peak_MiB"] = downPeak / kMiB;
    state.counters["download_peak_x_file"] = downPeak / double(kFileBytes);
    state.counters["longest_gap_ms"] = gap;
    state.counters["disk_read_ms"] = readMs;
    state.SetBytesProcessed(state.iterations() * kFileBytes * 2);
}
BENCHMARK(BM_Transfer100MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The child: the test backend with its media service, announcing its port and root on stdout.
int serve(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    test::TestBackend backend;
    test::TestMediaService media(backend.http());
    QTextStream out(stdout);
    out << backend.httpsOrigin().toString() << '\n'
        << QString::fromLatin1(backend.rootPem().toUtf8().toBase64()) << '\n';
    out.flush();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0) return serve(argc, argv);
    QCoreApplication app(argc, argv);
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    if (!server.waitForStarted()) return 1;
    QByteArray announced;
    while (announced.count('\n') < 2 && server.waitForReadyRead(30000)) announced += server.readAll();
    const QList<QByteArray> lines = announced.split('\n');
    if (lines.size() < 2) return 1;
    gOrigin = QUrl(QString::fromLatin1(lines[0]));
    gRootPem = QString::fromUtf8(QByteArray::fromBase64(lines[1]));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.kill();
    server.waitForFinished();
    return 0;
}
