// Received pictures decode within a pixel bound: the header is read first, a JPEG is scaled while it
// decodes, and a small file that claims a huge picture of another format is refused undecoded.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QThreadPool>
#include <QtEndian>

#include "design/painters/BoundedImage.h"
#include "support/AwaitTask.h"

using namespace orvel::design;

namespace {

// PNG's CRC-32 (the zlib polynomial, bit by bit).
quint32 crc32Of(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32Of(body), crc.data());
    return out + crc;
}

// A PNG of a few hundred bytes whose header claims `side` x `side` grey pixels.
QByteArray claimedPng(quint32 side) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(side, header.data());
    qToBigEndian<quint32>(side, header.data() + 4);
    header[8] = 8;  // bit depth
    header[9] = 0;  // grey
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray(64, '\0')) +
           chunk("IEND", {});
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

TEST(BoundedImage, APictureDecodesWithinItsBound) {
    const QByteArray huge = claimedPng(30000);
    EXPECT_LT(huge.size(), 1024);
    EXPECT_TRUE(decodeBoundedImage(huge).isNull()) << "900 million pixels claimed: refused before decoding";

    QImage photo(3000, 2000, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QImage scaled = decodeBoundedImage(encoded(photo, "jpg"), 1'000'000);
    ASSERT_FALSE(scaled.isNull());
    EXPECT_LE(qint64(scaled.width()) * scaled.height(), 1'000'000);
    EXPECT_NEAR(double(scaled.width()) / scaled.height(), 1.5, 0.01) << "the aspect ratio is kept";

    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    EXPECT_EQ(decodeBoundedImage(encoded(small, "png")).size(), QSize(40, 30)) << "a small picture stays whole";
    EXPECT_TRUE(decodeBoundedImage(QByteArray("no picture")).isNull());
}

// The decode runs on a decode thread: it ends while the interface thread is held, and the result comes
// back through the interface thread's event loop, within the same bounds.
TEST(BoundedImage, DecodesOffTheInterfaceThreadWithinTheSameBound) {
    QImage photo(3000, 2000, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QByteArray jpeg = encoded(photo, "jpg");
    orvel::test::Watched<QImage> scaled(decodeBoundedImageInBackground(jpeg, 1'000'000));
    orvel::test::Watched<QImage> refused(decodeBoundedImageInBackground(claimedPng(30000)));
    orvel::test::Watched<QImage> wiped(
        decodeBoundedImageInBackground(QByteArray(jpeg.constData(), jpeg.size()), 1'000'000, DecodedBytes::wipe));
    // The interface thread waits here without running its loop: the decodes end all the same.
    ASSERT_TRUE(imageDecodeThreads().waitForDone(30000));
    EXPECT_FALSE(scaled.done()) << "the result waits for the interface thread's loop";
    ASSERT_TRUE(orvel::test::spinUntil([&] { return scaled.done() && refused.done() && wiped.done(); }));
    const QImage image = scaled.get();
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(qint64(image.width()) * image.height(), 1'000'000);
    EXPECT_NEAR(double(image.width()) / image.height(), 1.5, 0.01);
    EXPECT_TRUE(refused.get().isNull()) << "the same refusal of a huge claimed picture";
    EXPECT_EQ(wiped.get().size(), image.size()) << "zeroing the bytes after the decode keeps the picture";
}
