/*
 * Offers QML one voice bubble as properties and three invokable taps. The view sets the
 * attachment, the chat and message ids and whose message it is; the rest is worked out on each
 * read from those inputs and the shared player. Two signals split the refreshing: inputChanged for
 * what the view set, changed for what depends on the player. play() needs the ids set beforehand,
 * since it hands them to the controller with the attachment.
 */
#pragma once

#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "core/providers/ScopedViewModel.h"
#include "data/store/Attachment.h"

namespace orvel::media {

class MediaPlayerController;

// What one voice bubble shows of the shared player, and its taps.
class VoiceBubbleModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap attachment READ attachment WRITE setAttachment NOTIFY inputChanged)
    Q_PROPERTY(QString chatId MEMBER chatId_ NOTIFY inputChanged)
    Q_PROPERTY(QString messageId MEMBER messageId_ NOTIFY inputChanged)
    Q_PROPERTY(bool mine MEMBER mine_ NOTIFY inputChanged)
    Q_PROPERTY(QString attachmentId READ attachmentId NOTIFY inputChanged)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY inputChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(bool unheard READ unheard NOTIFY changed)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY changed)
    Q_PROPERTY(QString speedAccessible READ speedAccessible NOTIFY changed)
    Q_PROPERTY(QString playAccessible READ playAccessible NOTIFY changed)
public:
    // Bars per bubble, whatever number of levels the file name carries.
    static constexpr int kBars = 44;

    explicit VoiceBubbleModel(QObject* parent = nullptr);
    ~VoiceBubbleModel() override;

    QVariantMap attachment() const { return attachmentMap_; }
    void setAttachment(const QVariantMap& attachment);
    QString attachmentId() const { return attachment_.id; }
    QVariantList bars() const;
    bool playing() const;
    bool loading() const;
    double progress() const;
    QString timeText() const;
    bool unheard() const;
    QString speedLabel() const;
    QString speedAccessible() const;
    QString playAccessible() const;

    // Tests give the player directly.
    void attachController(std::shared_ptr<MediaPlayerController> controller);

    Q_INVOKABLE void play();
    Q_INVOKABLE void seek(double fraction);
    Q_INVOKABLE void cycleSpeed();

signals:
    // The bars hang on this signal, so the file name is not parsed again for them at every
    // position update.
    void inputChanged();
    void changed();
    // Carries the text that the controller's play() returned, when there is one.
    void notice(const QString& text);

protected:
    void attached() override;

private:
    qint64 durationMs() const;
    qint64 positionMs() const;

    // Kept as received, so that setting an equal map again can be ignored.
    QVariantMap attachmentMap_;
    data::Attachment attachment_;
    QString chatId_;
    QString messageId_;
    bool mine_ = false;
    // Null until attached() or attachController() runs; the getters then answer with defaults.
    std::shared_ptr<MediaPlayerController> controller_;
    // The link to the current controller's changed signal, cut before another controller is taken.
    QMetaObject::Connection watch_;
};

}  // namespace orvel::media
