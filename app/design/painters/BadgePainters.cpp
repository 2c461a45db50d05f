/*
 * Paints small marks and effects with QPainter: ticks, a badge, a progress ring, a bubble tail, a
 * watermark, the delivery mark and a bottom fade. The painters draw from the local origin, so the
 * caller places them through the painter's transform. DeliveryMarkPainter chooses by message state
 * between a glyph, a text mark and TicksPainter, and its size() must stay in step with what its
 * paint() draws. The fade is a mask, applied after the content it fades.
 */
#include "design/painters/BadgePainters.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <cmath>
#include <numbers>

#include "design/glyphs/GlyphDots.h"
#include "design/glyphs/SvgPathParser.h"
#include "design/theme/KitFonts.h"

namespace orvel::design {

namespace {

QPen roundPen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Parsed on first use and then shared by all badges. If parsing fails the path is empty, so the
// badge shows its check without a rosette.
const QPainterPath& badgeOutline() {
    static const QPainterPath path = [] {
        const auto parsed = parseSvgPath(
            u"M3.85 8.62a4 4 0 0 1 4.78-4.77 4 4 0 0 1 6.74 0 4 4 0 0 1 4.78 4.78 4 4 0 0 1 0 6.74 4 4 0 0 1-4.77 "
            u"4.78 4 4 0 0 1-6.75 0 4 4 0 0 1-4.78-4.77 4 4 0 0 1 0-6.76Z");
        return parsed ? parsed->path : QPainterPath();
    }();
    return path;
}

// Shared by size() and paint(), so the measured width belongs to the font that is drawn.
QFont failedMarkFont() { return kitFont(QString::fromLatin1(kBodyFamily), 13, 700); }

}  // namespace

void TicksPainter::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(roundPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    const QPointF first[] = {{1, 5.2}, {3.8, 8}, {9.6, 1.8}};
    painter.drawPolyline(first, 3);
    if (doubled) {
        // The long leg of the first tick moved 2.8 to the right, from (3.8, 8) to (6.6, 8); its
        // short leg is left out.
        const QPointF second[] = {{6.6, 8}, {12.4, 1.8}};
        painter.drawPolyline(second, 2);
    }
    painter.restore();
}

void CheckBadgePainter::paint(QPainter& painter, double side) const {
    if (side <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The scale applies to the pen too: at a side of 48 the check's stroke of 2 comes out 4 wide.
    painter.scale(side / 24.0, side / 24.0);
    painter.fillPath(badgeOutline(), color);
    painter.setPen(roundPen(QColor(0xFF, 0xFF, 0xFF), 2));
    painter.setBrush(Qt::NoBrush);
    const QPointF check[] = {{8.6, 12.2}, {11, 14.6}, {15.6, 9.8}};
    painter.drawPolyline(check, 3);
    painter.restore();
}

bool ProgressArcPainter::shouldRepaint(const ProgressArcPainter& old) const {
    // Compares what would be drawn: going from 1.2 to 1.5 is a full ring both times and needs no
    // repaint.
    return color != old.color || std::clamp(progress, 0.0, 1.0) != std::clamp(old.progress, 0.0, 1.0);
}

void ProgressArcPainter::paint(QPainter& painter, QSizeF box) const {
    // NaN would pass through std::clamp unchanged, as its comparisons are false, so it is turned
    // into 0 first.
    const double p = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    if (p <= 0 || box.isEmpty()) return;
    // The ring's centre line follows the box's edge, so half of the 4 wide stroke falls outside
    // the box.
    const QRectF rect(QPointF(0, 0), box);
    QPainterPath arc;
    arc.arcMoveTo(rect, 90);        // twelve o'clock
    // Qt counts positive angles anticlockwise, hence the minus: a progress of 0.25 sweeps -90
    // degrees, from twelve to three o'clock.
    arc.arcTo(rect, 90, -360 * p);  // clockwise on screen
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen = roundPen(color, 4);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arc);
    painter.restore();
}

void BubbleTailPainter::paint(QPainter& painter, QSizeF box) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (mirrored) {
        // Together these map x to width - x: in a box 20 wide, the point at x = 1 lands at 19. The
        // order matters, since the shift must not be mirrored itself.
        painter.translate(box.width(), 0);
        painter.scale(-1, 1);
    }
    QPainterPath tail;
    tail.moveTo(10, 0);
    tail.lineTo(10, 15);
    tail.lineTo(1, 15);
    tail.quadTo(0, 15, 0.8, 14);
    tail.quadTo(7, 9, 8, 0);
    tail.closeSubpath();
    painter.fillPath(tail, color);
    painter.restore();
}

void WatermarkPainter::paint(QPainter& painter, QSizeF box) const {
    if (text.isEmpty() || box.isEmpty()) return;
    const QFont font = kitFont(QString::fromLatin1(kBodyFamily), 16, 600);
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    // Laid out with the drawing font before it is measured, as the steps below depend on the size
    // in that font.
    laid.prepare(QTransform(), font);
    const double tw = laid.size().width();
    const double th = laid.size().height();
    // The box's diagonal: at any rotation about its centre the box fits in a square of this side.
    // A 300 x 400 box gives 500, so rows and columns run from -250 to 250.
    const double d = std::hypot(box.width(), box.height());
    const double rowStep = th + 56;
    const double columnStep = tw + 48;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(0x40FFFFFF));
    painter.translate(box.width() / 2, box.height() / 2);
    painter.rotate(-30);
    for (double y = -d / 2; y < d / 2; y += rowStep) {
        const long k = std::lround(y / rowStep);
        // Odd rows are staggered by half a column. They start further left rather than right, so
        // no gap opens at the left edge. The test is against 0 because k % 2 is -1 for negative
        // odd rows.
        double x = -d / 2 - (k % 2 != 0 ? columnStep / 2 : 0);
        for (; x < d / 2; x += columnStep) painter.drawStaticText(QPointF(x, y), laid);
    }
    painter.restore();
}

QSizeF DeliveryMarkPainter::size() const {
    switch (tick) {
        case BubbleTick::pending:
            return QSizeF(13, 13);
        case BubbleTick::failed:
            return QSizeF(QFontMetricsF(failedMarkFont()).horizontalAdvance(u'!'), 13);
        default:
            return QSizeF(16, 10);
    }
}

void DeliveryMarkPainter::paint(QPainter& painter) const {
    switch (tick) {
        case BubbleTick::pending:
            paintGlyph(painter, QSizeF(13, 13), glyphDots(QStringLiteral("clock")), color);
            return;
        case BubbleTick::failed: {
            // Line height 1.0: the 13 px line box holds ascent and descent in proportion.
            const QFont font = failedMarkFont();
            const QFontMetricsF m(font);
            // With an ascent of 12 and a descent of 4, the baseline lies at 13 * 12 / 16 = 9.75.
            const double baseline = 13 * m.ascent() / (m.ascent() + m.descent());
            painter.save();
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.setFont(font);
            painter.setPen(danger);
            painter.drawText(QPointF(0, baseline), QStringLiteral("!"));
            painter.restore();
            return;
        }
        default:
            // An invalid accent falls back to the plain colour, so a read mark then looks like a
            // delivered one. States not named here get a single tick.
            TicksPainter{tick == BubbleTick::read && accent.isValid() ? accent : color,
                         tick == BubbleTick::delivered || tick == BubbleTick::read}
                .paint(painter);
            return;
    }
}

QLinearGradient bottomFadeShader(const QRectF& rect) {
    const double h = rect.height();
    const QColor white(255, 255, 255);
    const QColor clear(255, 255, 255, 0);
    QLinearGradient g(QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()));
    g.setSpread(QGradient::PadSpread);
    if (!std::isfinite(h)) {
        // A height that is not a finite number fades nothing rather than giving an invalid stop.
        g.setStops({{0, white}, {1, white}});
    } else if (h > 32) {
        // The last stop pair always spans 32 pixels: at a height of 160 the mask is opaque down to
        // 0.8. At 32 or less the middle stop would reach 0 or go negative, so the whole height
        // fades instead.
        g.setStops({{0, white}, {1 - 32 / h, white}, {1, clear}});
    } else {
        g.setStops({{0, white}, {1, clear}});
    }
    return g;
}

void applyBottomFade(QPainter& painter, const QRectF& rect) {
    painter.save();
    // Destination-in multiplies what is already there by the mask's alpha and ignores its colour,
    // so the white of the stops never shows.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(rect, bottomFadeShader(rect));
    painter.restore();
}

}  // namespace orvel::design
