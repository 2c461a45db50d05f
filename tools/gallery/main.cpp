// Writes the design kit's gallery sheets as PNG files: orvel_gallery_render [output folder]
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "GallerySheets.h"
#include "design/theme/KitFonts.h"

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QGuiApplication is constructed, so the default must be
    // set first; a value from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out));
        return 1;
    }
    // Missing fonts only warn; the sheets are still drawn.
    if (!orvel::design::loadKitFonts()) std::fprintf(stderr, "warning: kit fonts not available\n");
    int failures = 0;
    for (const auto& sheet : orvel::gallery::allSheets()) {
        const QString path = QDir(out).filePath(sheet.fileName);
        // The format follows the .png suffix. Saving a null image fails, so an unbuildable kit
        // page counts here while the remaining sheets are written.
        if (sheet.image.save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
