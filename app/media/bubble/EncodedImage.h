#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orvel::media {

// A picture drawn from its encoded bytes, covering or fitting the item, optionally blurred. The bytes
// decode on a decode thread; `decoded` turns true when the picture is in.
class EncodedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(bool cover MEMBER cover_ NOTIFY look)
    Q_PROPERTY(bool blurred MEMBER blurred_ NOTIFY look)
    Q_PROPERTY(bool decoded READ decoded NOTIFY imageChanged)
    Q_PROPERTY(double sourceWidth READ sourceWidth NOTIFY imageChanged)
    Q_PROPERTY(double sourceHeight READ sourceHeight NOTIFY imageChanged)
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
    void imageChanged();
    void look();

private:
    void showImage(QImage image);

    QByteArray bytes_;
    quint64 generation_ = 0;  // a decode of earlier bytes is dropped
    QImage image_;
    QImage blurredImage_;
    bool cover_ = true;
    bool blurred_ = false;
};

}  // namespace orvel::media
