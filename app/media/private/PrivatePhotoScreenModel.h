#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "data/store/Attachment.h"

namespace orvel {
class ProviderContainer;
}

namespace orvel::media {

class PrivatePhotoState;
class WipeableBytes;

// Where the tilted watermark text goes on a W × H page: rows h + 56 apart, every other row half a
// step to the left, across the page's diagonal (around the centre, before the −30° turn).
std::vector<QPointF> watermarkOrigins(double width, double height, double textWidth, double textHeight);

// The private photo screen as QML sees it.
class PrivatePhotoScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened from a private chip")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool hidden READ hidden NOTIFY changed)
    Q_PROPERTY(QString hiddenText READ hiddenText NOTIFY changed)
    Q_PROPERTY(bool photo READ photo CONSTANT)
    Q_PROPERTY(QString otherKindText READ otherKindText CONSTANT)
    Q_PROPERTY(QString watermark READ watermark NOTIFY changed)
public:
    PrivatePhotoScreenModel(std::unique_ptr<PrivatePhotoState> state, QObject* parent = nullptr);
    ~PrivatePhotoScreenModel() override;

    QString title() const;
    bool hidden() const;
    QString hiddenText() const;
    bool photo() const;
    QString otherKindText() const;
    QString watermark() const;
    PrivatePhotoState& state() const { return *state_; }

    Q_INVOKABLE void setHolding(bool holding);
    Q_INVOKABLE void close();
    void setScreen(QQuickItem* screen) { screen_ = screen; }

signals:
    void changed();

private:
    std::unique_ptr<PrivatePhotoState> state_;
    QPointer<QQuickItem> screen_;
};

// The private picture, drawn straight from its wipeable buffer.
class PrivateImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::media::PrivatePhotoScreenModel* screen READ screen WRITE setScreen NOTIFY screenChanged)
public:
    explicit PrivateImage(QQuickItem* parent = nullptr);
    PrivatePhotoScreenModel* screen() const { return screen_; }
    void setScreen(PrivatePhotoScreenModel* screen);
    void paint(QPainter* painter) override;
signals:
    void screenChanged();

private:
    QPointer<PrivatePhotoScreenModel> screen_;
};

// The viewer's name and the date, tilted and repeated over the whole page at 25 % white.
class PrivateWatermarkPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit PrivateWatermarkPainter(QQuickItem* parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString& text);
    void paint(QPainter* painter) override;
signals:
    void textChanged();

private:
    QString text_;
};

// Fetches the private file into a wipeable buffer and opens its protected screen over the window of
// `from`; the bytes never enter the bytes cache.
void openPrivatePhotoScreen(QQuickItem* from, ProviderContainer& container, std::shared_ptr<WipeableBytes> holder,
                            Attachment attachment, QString chatId, QString messageId, bool mine);

}  // namespace orvel::media
