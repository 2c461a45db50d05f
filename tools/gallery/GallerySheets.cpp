/*
 * Paints the glyphs, the swan, the scene backdrop and the badges of the kit straight into
 * in-memory images with QPainter. Each sheet function takes its colours from the tokens or palette
 * of the given theme kind, fills a canvas and moves the painter's origin to each cell, where a kit
 * painter draws. allSheets runs them with fixed sizes and times, adds the kit page from kitSheet
 * and pairs every image with a file name. Writing the files is left to the caller.
 */
#include "GallerySheets.h"

#include "KitGallery.h"

#include <QPainter>
#include <cmath>

#include "design/backdrop/ScenePainter.h"
#include "design/glyphs/GlyphDots.h"
#include "design/glyphs/GlyphIcon.h"
#include "design/painters/BadgePainters.h"
#include "design/swan/SwanDotsPainter.h"
#include "design/theme/AppTheme.h"
#include "design/theme/KitFonts.h"

namespace orvel::gallery {

using namespace design;

namespace {

// QImage leaves new pixels uninitialised, so the fill has to come before any painting that blends
// with them.
QImage canvas(QSize size, const QColor& fill) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

}  // namespace

// A cell is twice the glyph size, which leaves half a glyph of margin on each side. At 32 with
// labels a cell is 64 by 78, the glyph covers 16 to 48 and the label box 50 to 64 down the cell.
QImage glyphSheet(OrvelThemeKind kind, int glyphSize, bool labels) {
    const ColorTokens& t = colorTokensFor(kind);
    const QStringList names = glyphNames();
    const int columns = 8;
    const int cellW = glyphSize * 2;
    const int cellH = glyphSize * 2 + (labels ? 14 : 0);
    // Rounds up so that a partly filled last row still gets its height: 17 names give 24 / 8 = 3
    // rows, 16 names give 23 / 8 = 2.
    const int rows = int((names.size() + columns - 1) / columns);
    QImage image = canvas(QSize(columns * cellW, rows * cellH), t.pageBackground);
    QPainter p(&image);
    for (int i = 0; i < names.size(); ++i) {
        const int x = (i % columns) * cellW + glyphSize / 2;
        const int y = (i / columns) * cellH + glyphSize / 2;
        p.save();
        p.translate(x, y);
        paintGlyphIcon(p, names[i], glyphSize, t.textPrimary);
        p.restore();
        if (labels) {
            p.setPen(t.textMuted);
            p.setFont(kitFont(QString::fromLatin1(kBodyFamily), 11, 400));
            // The origin is back at the sheet's corner here. The box starts at the cell's left
            // edge, not at the glyph's x, so the name is centred under the glyph.
            p.drawText(QRect((i % columns) * cellW, y + glyphSize + 2, cellW, 14), Qt::AlignHCenter, names[i]);
        }
    }
    return image;
}

QImage swanSheet(OrvelThemeKind kind, double t) {
    const ScenePalette& palette = scenePaletteFor(kind);
    static constexpr int sizes[] = {20, 64, 150};
    static constexpr OrvelSwanMode modes[] = {OrvelSwanMode::still, OrvelSwanMode::splash, OrvelSwanMode::breath,
                                              OrvelSwanMode::talk};
    const int gap = 16;
    // One gap leads and one follows each size or row: 16 + 234 + 48 = 298 wide and 4 * 166 + 16 =
    // 680 high. A change to the sizes or modes must be repeated in these sums.
    QImage image = canvas(QSize(gap + (20 + 64 + 150) + 3 * gap, 4 * (150 + gap) + gap), palette.baseColor);
    QPainter p(&image);
    for (int row = 0; row < 4; ++row) {
        int x = gap;
        const int y = gap + row * (150 + gap);
        for (int size : sizes) {
            p.save();
            // Centres the smaller swans in the 150 px row: the 20 px one moves down 65, the 64 px
            // one 43.
            p.translate(x, y + (150 - size) / 2);
            paintSwanDots(p, QSizeF(size, size), SwanPaintArgs{palette.swanColor, size <= 20, modes[row], t});
            p.restore();
            x += size + gap;
        }
    }
    return image;
}

QImage backdrop(OrvelThemeKind kind, QSize size, double t) {
    QImage image = canvas(size, Qt::black);
    QPainter p(&image);
    ScenePainter painter(scenePaletteFor(kind));
    painter.paint(p, QSizeF(size), t);
    return image;
}

QImage badgeSheet(OrvelThemeKind kind) {
    const ColorTokens& t = colorTokensFor(kind);
    const SignalColorTokens& s = signalColorTokensFor(kind);
    QImage image = canvas(QSize(320, 200), t.pageBackground);
    QPainter p(&image);
    static constexpr BubbleTick ticks[] = {BubbleTick::none,      BubbleTick::pending, BubbleTick::sent,
                                           BubbleTick::delivered, BubbleTick::read,    BubbleTick::failed};
    for (int i = 0; i < 6; ++i) {
        p.save();
        p.translate(16 + i * 36, 16);
        // The swatch begins 4 px above and left of the mark's origin, so the mark sits inside the
        // bubble colour it is meant to be seen on.
        p.fillRect(QRectF(-4, -4, 28, 22), t.ownBubble);
        DeliveryMarkPainter{ticks[i], t.ownBubbleMeta, t.danger, t.accent}.paint(p);
        p.restore();
    }
    p.save();
    p.translate(16, 56);
    CheckBadgePainter{s.identityVerified}.paint(p, 24);
    // Adds to the translation above, so the second badge stands at x = 56.
    p.translate(40, 0);
    CheckBadgePainter{s.businessVerified}.paint(p, 24);
    p.restore();
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(136 + i * 44, 56);
        ProgressArcPainter{0.25 * (i + 1), t.accent}.paint(p, QSizeF(28, 28));
        p.restore();
    }
    p.save();
    p.translate(16, 110);
    p.fillRect(QRectF(10, 0, 60, 15), t.otherBubble);
    BubbleTailPainter{t.otherBubble, false}.paint(p, QSizeF(10, 15));
    p.translate(110, 0);
    p.fillRect(QRectF(-60, 0, 60, 15), t.ownBubble);
    BubbleTailPainter{t.ownBubble, true}.paint(p, QSizeF(10, 15));
    p.restore();
    p.save();
    p.translate(180, 100);
    p.fillRect(QRectF(0, 0, 124, 84), QColor(0x40, 0x48, 0x50));
    // Keeps the watermark inside its swatch; the restore below lifts the clip again.
    p.setClipRect(QRectF(0, 0, 124, 84));
    WatermarkPainter{QStringLiteral("+7 900 000-00-00")}.paint(p, QSizeF(124, 84));
    p.restore();
    return image;
}

// kitSheet is called without an error pointer, so a page that cannot be built shows up only as a
// null image in the list.
std::vector<GallerySheet> allSheets() {
    std::vector<GallerySheet> sheets;
    sheets.push_back({QStringLiteral("glyphs.png"), glyphSheet(OrvelThemeKind::day, 32, true)});
    sheets.push_back({QStringLiteral("glyphs-dark.png"), glyphSheet(OrvelThemeKind::dark, 32, true)});
    sheets.push_back({QStringLiteral("swan.png"), swanSheet(OrvelThemeKind::day)});
    sheets.push_back({QStringLiteral("swan-dark.png"), swanSheet(OrvelThemeKind::dark)});
    for (OrvelThemeKind kind : {OrvelThemeKind::dark, OrvelThemeKind::warm, OrvelThemeKind::day}) {
        // Keeps what follows the first dot of the kind's text. Text without a dot would give an
        // empty name, and the three kinds would then share file names.
        const QString name = themeKindText(kind).section(u'.', 1);
        sheets.push_back({QStringLiteral("backdrop-%1.png").arg(name), backdrop(kind, QSize(960, 600), 12.0)});
        sheets.push_back({QStringLiteral("badges-%1.png").arg(name), badgeSheet(kind)});
        sheets.push_back({QStringLiteral("kit-%1.png").arg(name), kitSheet(kind)});
    }
    return sheets;
}

}  // namespace orvel::gallery
