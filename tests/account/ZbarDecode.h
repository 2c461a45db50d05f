#pragma once

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace orvel::test {

// What zbarimg reads from the image (its raw text), or empty when it finds no symbol.
inline QString decodeWithZbar(const QImage& image) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qr.png"));
    image.save(path);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

}  // namespace orvel::test
