// encodeQr of the longest text (213 bytes, version 10) and the 240 px paint, next to libqrencode
// encoding the same bytes at the same level and painting its symbol the same way.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "account/qr/QrCode.h"

#ifdef ORVEL_HAVE_QRENCODE
#include <qrencode.h>
#endif

namespace {

// Times encoding one fixed text, painting its symbol, and both together. With ORVEL_HAVE_QRENCODE
// defined, libqrencode gets the same bytes, and its result is converted to an orvel::QrMatrix so
// that both sides end in the same paintQrCode call.
QString longestText() {
    // The start is 23 characters long, so the fill begins at 'a' + 23 = 'x', runs on through y, z,
    // a and stops at 213. All of it is ASCII, so characters and UTF-8 bytes agree.
    QString s = QStringLiteral("https://orvel.app/link#");
    while (s.size() < 213) s += QChar(char16_t(u'a' + s.size() % 26));
    return s;
}

void BM_EncodeQr213(benchmark::State& state) {
    const QString text = longestText();
    for (auto _ : state) benchmark::DoNotOptimize(orvel::encodeQr(text));
}
BENCHMARK(BM_EncodeQr213);

void BM_PaintQr240(benchmark::State& state) {
    // Encoded once outside the loop, so that only painting is timed.
    const orvel::QrMatrix matrix = orvel::encodeQr(longestText());
    QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        orvel::paintQrCode(painter, QRectF(0, 0, 240, 240), matrix, QColor(21, 18, 15), Qt::white);
    }
}
BENCHMARK(BM_PaintQr240);

void BM_EncodeAndPaintQr(benchmark::State& state) {
    const QString text = longestText();
    QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        orvel::paintQrCode(painter, QRectF(0, 0, 240, 240), orvel::encodeQr(text), QColor(21, 18, 15), Qt::white);
    }
}
BENCHMARK(BM_EncodeAndPaintQr);

#ifdef ORVEL_HAVE_QRENCODE
orvel::QrMatrix fromQrencode(const QRcode* code) {
    orvel::QrMatrix m;
    m.size = code->width;
    m.version = code->version;
    m.modules.assign(code->width, std::vector<bool>(code->width, false));
    // The library stores one byte per module, row by row, and only the lowest bit means dark. At
    // width 57, row 2, column 3 is byte 2 * 57 + 3 = 117.
    for (int r = 0; r < code->width; ++r)
        for (int c = 0; c < code->width; ++c) m.modules[r][c] = (code->data[r * code->width + c] & 1) != 0;
    return m;
}

void BM_QrencodeEncode213(benchmark::State& state) {
    const QByteArray bytes = longestText().toUtf8();
    for (auto _ : state) {
        // Version 0 lets the library take the smallest version that fits.
        QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         0, QR_ECLEVEL_M);
        benchmark::DoNotOptimize(code);
        QRcode_free(code);
    }
}
BENCHMARK(BM_QrencodeEncode213);

void BM_QrencodeEncodeAndPaint(benchmark::State& state) {
    const QByteArray bytes = longestText().toUtf8();
    QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         0, QR_ECLEVEL_M);
        // The conversion falls inside the timed loop, a cost that BM_EncodeAndPaintQr does not
        // have. The matrix holds its own copy of the modules, so the code can be freed before
        // painting.
        const orvel::QrMatrix m = fromQrencode(code);
        QRcode_free(code);
        QPainter painter(&image);
        orvel::paintQrCode(painter, QRectF(0, 0, 240, 240), m, QColor(21, 18, 15), Qt::white);
    }
}
BENCHMARK(BM_QrencodeEncodeAndPaint);
#endif

}  // namespace

int main(int argc, char** argv) {
    // Without a display, QT_QPA_PLATFORM has to be set by the caller.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
