/*
 * Keeps an encoded symbol in step with the text and the forced mask, and draws it when asked. The
 * setters ignore equal values. A new text or mask encodes again, while a new colour only asks for
 * a repaint, since the matrix holds no colours.
 */
#include "account/qr/QrCodeView.h"

#include <QPainter>

#include "account/AccountLog.h"

namespace orvel::account {

QrCodeView::QrCodeView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setImplicitSize(240, 240);
    setAntialiasing(false);
    rebuild();
}

void QrCodeView::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    rebuild();
}

void QrCodeView::setDarkColor(const QColor& color) {
    if (color == dark_) return;
    dark_ = color;
    emit colorsChanged();
    update();
}

void QrCodeView::setLightColor(const QColor& color) {
    if (color == light_) return;
    light_ = color;
    emit colorsChanged();
    update();
}

void QrCodeView::setForcedMask(int mask) {
    // Values outside 0 to 7 become -1, so going from 9 to -5 changes nothing and encodes nothing.
    const int next = mask >= 0 && mask <= 7 ? mask : -1;
    if (next == forcedMask_) return;
    forcedMask_ = next;
    rebuild();
}

void QrCodeView::rebuild() {
    try {
        matrix_ = encodeQr(text_, forcedMask_ >= 0 ? std::optional<int>(forcedMask_) : std::nullopt);
    } catch (const QrTooLong&) {
        qCWarning(lcAccount) << "QR text too long:" << text_.toUtf8().size() << "bytes";
        // Size 0 is what paint() tests before it fills with the light colour alone.
        matrix_ = QrMatrix{};
    }
    emit symbolChanged();
    update();
}

void QrCodeView::paint(QPainter* painter) {
    const qreal side = std::min(width(), height());
    const QRectF box(0, 0, side, side);
    if (!matrix_.size) {
        painter->fillRect(box, light_);
        return;
    }
    paintQrCode(*painter, box, matrix_, dark_, light_);
}

}  // namespace orvel::account
