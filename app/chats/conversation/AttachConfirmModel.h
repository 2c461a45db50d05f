#pragma once

#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "chats/conversation/ComposerFiles.h"

namespace orvel::chats {

// The confirmation sheet of picked files: its title, the files, the compression switch, the caption
// and the send button. An over-long caption is refused here, before anything is uploaded.
class AttachConfirmModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the attachment flow")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantList files READ files CONSTANT)
    Q_PROPERTY(bool showsSwitch READ showsSwitch CONSTANT)
    Q_PROPERTY(bool sendAsFile READ sendAsFile WRITE setSendAsFile NOTIFY changed)
    Q_PROPERTY(QString switchTitle READ switchTitle CONSTANT)
    Q_PROPERTY(QString switchSubtitle READ switchSubtitle NOTIFY changed)
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY changed)
    Q_PROPERTY(QString captionHint READ captionHint CONSTANT)
    Q_PROPERTY(QString captionError READ captionError NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel CONSTANT)
public:
    explicit AttachConfirmModel(ConfirmFilesRequest request, QObject* parent = nullptr);

    QString title() const;
    QVariantList files() const;
    bool showsSwitch() const { return photos_ > 0; }
    bool sendAsFile() const { return sendAsFile_; }
    void setSendAsFile(bool on);
    QString switchTitle() const;
    QString switchSubtitle() const;
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    QString captionHint() const;
    QString captionError() const { return captionError_; }
    QString sendLabel() const;

    ConfirmFilesAnswer answer() const { return {sendAsFile_, caption_}; }
    // The send button: true when the sheet may close with "send".
    Q_INVOKABLE bool confirm();
    // The send button in the sheet: closes the sheet around `context` with true once confirmed.
    Q_INVOKABLE void confirmAndClose(QQuickItem* context);

signals:
    void changed();

private:
    ConfirmFilesRequest request_;
    int photos_ = 0;
    bool sendAsFile_ = false;
    QString caption_;
    QString captionError_;
};

}  // namespace orvel::chats
