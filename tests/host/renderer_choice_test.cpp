/*
 * Checks the two questions behind the choice of renderer: whether a renderer string names a
 * software rasteriser, and whether a graphics device file exists.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "RendererChoice.h"

namespace orvel::host {
namespace {

TEST(RendererChoice, SoftwareRasterisersAreToldFromHardwareDrivers) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // The AMD driver string also contains LLVM, so that word alone must not count as software.
    // LLVMPIPE shows that letter case does not matter, and an empty string is not taken for
    // software.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer (swrast)", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSoftwareRasteriser(QString::fromLatin1(c.renderer)), c.software) << c.renderer;
}

TEST(RendererChoice, OpenGlIsProbedOnlyWhereAGraphicsDeviceExists) {
    QTemporaryDir dev;
    const QString card = dev.filePath(QStringLiteral("card0"));
    // nvidia0 is never created, so the last check holds with one file of the two present.
    const QStringList files{card, dev.filePath(QStringLiteral("nvidia0"))};
    EXPECT_FALSE(hasGraphicsDevice(files)) << "no device file: OpenGL can only be emulated";
    EXPECT_FALSE(hasGraphicsDevice({}));
    QFile file(card);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(hasGraphicsDevice(files));
}

}  // namespace
}  // namespace orvel::host
