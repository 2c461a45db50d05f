#include "AppIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace orvel::host {

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Paints the icon at the size asked for and keeps no pixels: the desktop takes its copies when the
// window and the tray are set up, and the largest sizes alone would hold a third of a megabyte.
class AppIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const QRectF tile(rect);
        const double size = qMin(tile.width(), tile.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // An ember tile with a light ring: the letter O of Orvel.
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(216, 112, 79));
        painter->drawRoundedRect(tile, size * 0.22, size * 0.22);
        QPen ring(QColor(228, 232, 237));
        ring.setWidthF(size * 0.14);
        painter->setPen(ring);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(tile.adjusted(size * 0.24, size * 0.24, -size * 0.24, -size * 0.24));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : kSizes) sizes << QSize(side, side);
        return sizes;
    }

    QIconEngine* clone() const override { return new AppIconEngine; }
    QString key() const override { return QStringLiteral("OrvelAppIcon"); }
};

}  // namespace

QIcon appIcon() { return QIcon(new AppIconEngine); }

}  // namespace orvel::host
