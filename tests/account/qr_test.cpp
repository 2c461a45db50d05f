#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ZbarDecode.h"
#include "account/qr/QrCode.h"

namespace {

using orvel::encodeQr;
using orvel::QrMatrix;
using orvel::test::decodeWithZbar;

QString rows(const QrMatrix& m) {
    QString out;
    for (const auto& row : m.modules) {
        for (bool b : row) out += b ? QLatin1Char('1') : QLatin1Char('0');
        out += QLatin1Char('\n');
    }
    return out;
}

// Text of exactly n ASCII bytes.
QString filler(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(u'a' + (i * 7) % 26);
    return s;
}

TEST(QrEncoder, VersionFollowsTheByteCount) {
    struct Case {
        int bytes;
        int version;
    };
    for (const Case c :
         {Case{0, 1}, Case{14, 1}, Case{15, 2}, Case{26, 2}, Case{27, 3}, Case{106, 6}, Case{107, 7}, Case{213, 10}}) {
        const QrMatrix m = encodeQr(filler(c.bytes));
        EXPECT_EQ(m.version, c.version) << c.bytes;
        EXPECT_EQ(m.size, 4 * c.version + 17);
    }
    // A Cyrillic letter is two bytes.
    EXPECT_EQ(encodeQr(QString(7, QChar(u'ж'))).version, 1);
    EXPECT_EQ(encodeQr(QString(8, QChar(u'ж'))).version, 2);
}

TEST(QrEncoder, TooLongTextNamesItsByteCount) {
    try {
        encodeQr(filler(214));
        FAIL() << "214 bytes must not fit";
    } catch (const orvel::QrTooLong& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Слишком длинный текст для QR (214 байт)"));
    }
    EXPECT_THROW(encodeQr(QString(107, QChar(u'ж'))), orvel::QrTooLong);
}

TEST(QrEncoder, MatchesAnIndependentEncoderBitForBit) {
    // Debian's segno, told the same version and mask, must draw the same symbol.
    const int lengths[] = {0, 20, 40, 60, 80, 100, 120, 150, 180, 213};
    // segno 1.4.1 writes a whole zero byte of padding when the stream already ends on a byte
    // boundary (which byte mode always does after the terminator); the script corrects that.
    QString script = QStringLiteral(
        "import segno,sys\n"
        "import segno.encoder as enc\n"
        "def pad(buff, version, length):\n"
        "    if length % 8: buff.extend([0] * (8 - length % 8))\n"
        "enc.write_padding_bits = pad\n"
        "for line in sys.stdin.read().split('\\n'):\n"
        "    if not line: continue\n"
        "    v,m,hexdata=line.split(' ') if line.count(' ')==2 else (*line.split(' '),'')\n"
        "    "
        "q=segno.make_qr(bytes.fromhex(hexdata),error='m',version=int(v),mask=int(m),mode='byte',boost_error=False)\n"
        "    print('\\n'.join(''.join(str(b) for b in r) for r in q.matrix)); print('--')\n");
    QString input, expected;
    for (int len : lengths) {
        const QString text = filler(len);
        for (int mask = 0; mask < 8; ++mask) {
            const QrMatrix m = encodeQr(text, mask);
            input +=
                QStringLiteral("%1 %2 %3\n").arg(m.version).arg(mask).arg(QString::fromLatin1(text.toUtf8().toHex()));
            expected += rows(m) + QStringLiteral("--\n");
        }
    }
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(py.waitForStarted());
    py.write(input.toUtf8());
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QString got = QString::fromUtf8(py.readAllStandardOutput());
    ASSERT_EQ(got.count(QStringLiteral("--")), 80);
    const QStringList gotSymbols = got.split(QStringLiteral("--\n"));
    const QStringList wantSymbols = expected.split(QStringLiteral("--\n"));
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(gotSymbols[i], wantSymbols[i]) << "length " << lengths[i / 8] << " mask " << i % 8;
}

TEST(QrEncoder, VersionInformationOnlyFromVersionSeven) {
    // The version block sits left of the top-right finder (columns size-11..size-9, rows 0..5).
    auto hasDarkVersionBlock = [](const QrMatrix& m) {
        for (int r = 0; r < 6; ++r)
            for (int c = m.size - 11; c < m.size - 8; ++c)
                if (m.modules[r][c]) return true;
        return false;
    };
    const QrMatrix v7 = encodeQr(filler(107));
    ASSERT_EQ(v7.version, 7);
    // Both copies carry the same bits.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(v7.modules[v7.size - 11 + i % 3][i / 3], v7.modules[i / 3][v7.size - 11 + i % 3]);
    EXPECT_TRUE(hasDarkVersionBlock(v7));
    // The version block is a function area from version 7: no mask changes it there, while at
    // version 6 the same modules are data and change with the mask.
    auto block = [](const QrMatrix& m) {
        QString bits;
        for (int i = 0; i < 18; ++i) bits += m.modules[m.size - 11 + i % 3][i / 3] ? u'1' : u'0';
        return bits;
    };
    bool v6Changes = false;
    for (int mask = 1; mask < 8; ++mask) {
        EXPECT_EQ(block(encodeQr(filler(107), mask)), block(encodeQr(filler(107), 0)));
        v6Changes |= block(encodeQr(filler(100), mask)) != block(encodeQr(filler(100), 0));
    }
    EXPECT_TRUE(v6Changes);
}

TEST(QrPenalty, ScoresRunsBlocksAndBalance) {
    // 5x5 all light: each row and column is one run of 5 (3 points x 10), 16 blocks of 2x2 (48),
    // no dark modules: |0 - 250| / 25 = 10 -> 100.
    std::vector<std::vector<bool>> light(5, std::vector<bool>(5, false));
    EXPECT_EQ(orvel::qrPenalty(light, 5), 30 + 48 + 100);
    // A checkerboard has no runs or blocks; 13 of 25 dark: |260-250|/25 -> ceil(0.4) = 1 -> 10.
    std::vector<std::vector<bool>> checker(5, std::vector<bool>(5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) checker[y][x] = (x + y) % 2 == 0;
    EXPECT_EQ(orvel::qrPenalty(checker, 5), 10);
    // Exactly half dark adds nothing for balance.
    std::vector<std::vector<bool>> half(2, std::vector<bool>{true, false});
    EXPECT_EQ(orvel::qrPenalty(half, 2), 0);
}

TEST(QrEncoder, ChosenMaskHasTheLowestScoreAndTiesKeepTheLowerMask) {
    for (const QString& text : {QString(), QStringLiteral("https://orvel.app/link#abcdefghijklmnop"), filler(213)}) {
        const QrMatrix chosen = encodeQr(text);
        const int best = orvel::qrPenalty(chosen.modules, chosen.size);
        for (int mask = 0; mask < 8; ++mask) {
            const QrMatrix other = encodeQr(text, mask);
            const int score = orvel::qrPenalty(other.modules, other.size);
            if (mask < chosen.mask)
                EXPECT_GT(score, best) << mask;
            else
                EXPECT_GE(score, best) << mask;
        }
    }
}

TEST(QrPainter, PaintedSymbolsDecode) {
    const QString link = QStringLiteral("https://orvel.app/link#") + QString(128, QChar(u'A'));
    for (const QString& text :
         {QStringLiteral("orvel"), filler(20), link, filler(213), QStringLiteral("Привет, Orvel")}) {
        QImage image(480, 480, QImage::Format_RGB32);
        QPainter painter(&image);
        orvel::paintQrCode(painter, QRectF(0, 0, 480, 480), encodeQr(text), QColor(21, 18, 15), Qt::white);
        painter.end();
        EXPECT_EQ(decodeWithZbar(image), text);
    }
}

TEST(QrPainter, QuietZoneAndModuleSide) {
    const QrMatrix m = encodeQr(filler(30));
    ASSERT_EQ(m.size, 29);
    QImage image(240, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    orvel::paintQrCode(painter, QRectF(0, 0, 240, 240), m, Qt::black, Qt::white);
    painter.end();
    const double side = 240.0 / 37;
    // Everything inside the four-module border is light; the finder's corner is dark.
    for (int i = 0; i < 240; ++i) {
        EXPECT_EQ(image.pixelColor(i, int(4 * side) - 2), QColor(Qt::white)) << i;
        EXPECT_EQ(image.pixelColor(int(4 * side) - 2, i), QColor(Qt::white)) << i;
    }
    EXPECT_EQ(image.pixelColor(int(4.5 * side), int(4.5 * side)), QColor(Qt::black));
}

}  // namespace
