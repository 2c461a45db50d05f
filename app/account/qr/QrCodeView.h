#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>

#include "account/qr/QrCode.h"

namespace orvel::account {

// The square QR code of a text: paints the encoded symbol with its quiet zone into the item's box.
// The matrix is encoded again whenever the text or the forced mask changes. A text that cannot be
// encoded paints the light colour only and reports `valid` false.
class QrCodeView : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY symbolChanged)
    Q_PROPERTY(QColor darkColor READ darkColor WRITE setDarkColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor lightColor READ lightColor WRITE setLightColor NOTIFY colorsChanged)
    // -1 lets the encoder choose; 0 to 7 forces that mask.
    Q_PROPERTY(int forcedMask READ forcedMask WRITE setForcedMask NOTIFY symbolChanged)
    Q_PROPERTY(int mask READ mask NOTIFY symbolChanged)
    Q_PROPERTY(int version READ version NOTIFY symbolChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY symbolChanged)
public:
    explicit QrCodeView(QQuickItem* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    QColor darkColor() const { return dark_; }
    void setDarkColor(const QColor& color);
    QColor lightColor() const { return light_; }
    void setLightColor(const QColor& color);
    int forcedMask() const { return forcedMask_; }
    void setForcedMask(int mask);
    int mask() const { return matrix_.size ? matrix_.mask : -1; }
    int version() const { return matrix_.size ? matrix_.version : 0; }
    bool valid() const { return matrix_.size > 0; }
    const QrMatrix& matrix() const { return matrix_; }

    void paint(QPainter* painter) override;

signals:
    void symbolChanged();
    void colorsChanged();

private:
    void rebuild();

    QString text_;
    QColor dark_{21, 18, 15};
    QColor light_{Qt::white};
    int forcedMask_ = -1;
    QrMatrix matrix_;
};

}  // namespace orvel::account
