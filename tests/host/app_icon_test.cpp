#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "AppIcon.h"

using namespace orvel::host;

namespace {

// The icon offers the sizes a desktop picks from and paints each anew at its size: an ember tile
// with rounded corners and a light ring around its middle.
TEST(AppIcon, PaintsEverySizeItOffers) {
    const QIcon icon = appIcon();
    const QList<QSize> sizes = icon.availableSizes();
    ASSERT_EQ(sizes.size(), 7);
    EXPECT_EQ(sizes.first(), QSize(16, 16));
    EXPECT_EQ(sizes.last(), QSize(256, 256));
    const QColor ember(216, 112, 79);
    const QColor ring(228, 232, 237);
    for (const QSize& size : sizes) {
        SCOPED_TRACE(size.width());
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), size);
        const int side = size.width();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "a rounded corner";
        EXPECT_EQ(image.pixelColor(side / 2, side / 2), ember) << "the tile inside the ring";
        EXPECT_EQ(image.pixelColor(side / 10, side / 2), ember) << "the tile outside the ring";
        if (side >= 48) {
            EXPECT_EQ(image.pixelColor(side / 2, int(side * 0.24)), ring);
        }
    }
    EXPECT_EQ(icon.actualSize(QSize(40, 30)), QSize(30, 30));
}

}  // namespace
