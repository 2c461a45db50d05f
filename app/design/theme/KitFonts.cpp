/*
 * Registers the font files embedded under :/orvel/fonts with the font database and builds fonts
 * with fixed settings. loadKitFonts lists the files, hands each one to addKitFont, then judges
 * success by the family names the database knows rather than by the results per file. kitFont
 * doesn't trigger loading, so loadKitFonts has to run first for the kit's families to resolve.
 */
#include "design/theme/KitFonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>
#include <QResource>

#include "design/DesignLog.h"

namespace orvel::design {

namespace {

// An uncompressed resource is handed over in place, so the file is not copied onto the heap.
int addKitFont(const QString& file) {
    // Compressed bytes can't be parsed in place, so a compressed or missing resource takes the
    // path-based call, which answers -1 on failure.
    const QResource resource(file);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return QFontDatabase::addApplicationFont(file);
    return QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
}

}  // namespace

QStringList kitFontFiles() {
    QStringList files;
    const QDir dir(QStringLiteral(":/orvel/fonts"));
    for (const QString& name : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

bool loadKitFonts() {
    static QMutex mutex;
    static bool done = false;
    static bool ok = false;
    QMutexLocker lock(&mutex);
    if (done) return ok;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        qCWarning(lcDesign) << "kit fonts need a GUI application";
        return false;
    }
    // Set only past the application check: a call made too early can be repeated, while a failed
    // load isn't tried again.
    done = true;
    const QStringList files = kitFontFiles();
    for (const QString& file : files) {
        if (addKitFont(file) < 0) qCWarning(lcDesign) << "font not loaded:" << file;
    }
    const QStringList families = QFontDatabase::families();
    ok = families.contains(QLatin1String(kBodyFamily)) && families.contains(QLatin1String(kDisplayFamily));
    if (!ok) qCWarning(lcDesign) << "kit font families missing after loading" << files.size() << "files";
    return ok;
}

QFont kitFont(const QString& family, double pixelSize, int weight) {
    QFont font(family);
    // QFont rejects pixel sizes of 0 or less, so 0.2 becomes 1; 13.5 rounds to 14.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyle(QFont::StyleNormal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace orvel::design
