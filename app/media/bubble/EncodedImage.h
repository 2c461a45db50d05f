#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orvel::media {

// A picture drawn from its encoded bytes, covering or fitting the item, optionally blurred.
class EncodedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(bool cover MEMBER cover_ NOTIFY look)
    Q_PROPERTY(bool blurred MEMBER blurred_ NOTIFY look)
    Q_PROPERTY(bool decoded READ decoded NOTIFY bytesChanged)
    Q_PROPERTY(double sourceWidth READ sourceWidth NOTIFY bytesChanged)
    Q_PROPERTY(double sourceHeight READ sourceHeight NOTIFY bytesChanged)
public:
    explicit EncodedImage(QQuickItem* parent = nullptr);

    QByteArray bytes() const { return bytes_; }
    void setBytes(const QByteArray& bytes);
    bool decoded() const { return !image_.isNull(); }
    double sourceWidth() const { return image_.width(); }
    double sourceHeight() const { return image_.height(); }

    void paint(QPainter* painter) override;

signals:
    void bytesChanged();
    void look();

private:
    QByteArray bytes_;
    QImage image_;
    QImage blurredImage_;
    bool cover_ = true;
    bool blurred_ = false;
};

}  // namespace orvel::media
