#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

#include "data/store/Attachment.h"

namespace orvel {
class ProviderContainer;
}

namespace orvel::design {
class PageRoute;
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
    // Only others' photos can be reported; the question shows while it waits for an answer.
    Q_PROPERTY(bool reportable READ reportable CONSTANT)
    Q_PROPERTY(bool reportAsked READ reportAsked NOTIFY changed)
    Q_PROPERTY(QVariantMap reportTexts READ reportTexts CONSTANT)
public:
    // Sends the report, with the photo when given, and answers the text to show.
    using Reporter = std::function<QCoro::Task<QString>(std::shared_ptr<WipeableBytes> photo)>;

    PrivatePhotoScreenModel(std::unique_ptr<PrivatePhotoState> state, Reporter reporter = {},
                            QObject* parent = nullptr);
    ~PrivatePhotoScreenModel() override;

    QString title() const;
    bool hidden() const;
    QString hiddenText() const;
    bool photo() const;
    QString otherKindText() const;
    QString watermark() const;
    bool reportable() const;
    bool reportAsked() const { return reportAsked_; }
    QVariantMap reportTexts() const;
    PrivatePhotoState& state() const { return *state_; }

    Q_INVOKABLE void setHolding(bool holding);
    Q_INVOKABLE void close();
    // The report action: asks whether to attach the photo, then reports and says how it went.
    Q_INVOKABLE void confirmAndReportPhoto();
    Q_INVOKABLE void answerReport(bool attachPhoto);
    // The question closed without an answer: nothing is reported.
    Q_INVOKABLE void dismissReport();
    Q_INVOKABLE void setScreen(QQuickItem* screen) { screen_ = screen; }
    // The route the screen is shown in; its pop closes the screen.
    void setRoute(design::PageRoute* route);

signals:
    void changed();
    void snack(const QString& text);

private:
    std::unique_ptr<PrivatePhotoState> state_;
    Reporter reporter_;
    QPointer<QQuickItem> screen_;
    QPointer<design::PageRoute> route_;
    bool closed_ = false;
    bool reportAsked_ = false;
    bool reporting_ = false;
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
                            data::Attachment attachment, QString chatId, QString messageId, QString authorId,
                            bool mine);

}  // namespace orvel::media
