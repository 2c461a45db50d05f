#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <deque>
#include <functional>

#include "chats/conversation/ComposerInput.h"
#include "design/kit/forms/PasteOverride.h"

namespace orvel::chats {

// The state and rules of the composer row: the field's text under its hard limit, whether it has
// text, which send control it shows, sending and paste. Owners wire it from C++ (sender, paste
// handler) or listen to its signals from QML.
class MessageComposerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY hasTextChanged)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged)
    Q_PROPERTY(int maximumLength READ maximumLength CONSTANT)
    Q_PROPERTY(QString hint READ hint WRITE setHint NOTIFY hintChanged)
    Q_PROPERTY(bool showsSendWord READ showsSendWord NOTIFY controlsChanged)
    Q_PROPERTY(QString sendControlLabel READ sendControlLabel NOTIFY controlsChanged)
    Q_PROPERTY(bool canAttach READ canAttach NOTIFY controlsChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    // Answers whether the text was taken; a refused text comes back into the field.
    using Sender = std::function<QCoro::Task<bool>(QString text)>;
    using PasteHandler = std::function<QCoro::Task<bool>()>;

    explicit MessageComposerModel(QObject* parent = nullptr);
    ~MessageComposerModel() override;

    QString text() const { return text_; }
    // Takes the field's edit, applying the length limit; the field follows `text` when it was cut.
    void setText(const QString& text);
    bool hasText() const { return hasText_; }
    bool embedded() const { return embedded_; }
    void setEmbedded(bool embedded);
    int maximumLength() const { return kComposerMaxLength; }
    QString hint() const;
    void setHint(const QString& hint);
    bool showsSendWord() const { return hasText_ || embedded_; }
    QString sendControlLabel() const;
    bool canAttach() const { return canAttach_; }
    bool sending() const { return sending_; }
    QVariantMap texts() const;

    void setSender(Sender sender) { sender_ = std::move(sender); }
    void setPasteHandler(PasteHandler handler);
    void setCanAttach(bool can);
    void setHasVoice(bool has) { hasVoice_ = has; }

    // The field after an edit under the limit: {text, cursor}.
    Q_INVOKABLE QVariantMap limitedEdit(const QString& previous, const QString& proposed) const;
    // The send control or the field's submit: takes a non-empty trimmed text out of the field and
    // sends it after the ones still on their way.
    Q_INVOKABLE void send();
    // The send control when it shows the microphone.
    Q_INVOKABLE void tapSendControl();
    Q_INVOKABLE void attach();
    // Routes the paste shortcut and the context menu's Paste of the field through the paste handler.
    Q_INVOKABLE void bindPaste(orvel::design::PasteOverride* paste);
    // The interface language changed: every text is read again.
    void retranslate() {
        emit textsChanged();
        emit hintChanged();
    }

signals:
    void textChanged();
    void hasTextChanged();
    void embeddedChanged();
    void hintChanged();
    void textsChanged();
    void controlsChanged();
    void sendingChanged();
    // Without a sender, the text to send.
    void submitted(const QString& text);
    void voiceRequested();
    void attachRequested();

private:
    QCoro::Task<> sendQueued();
    void putBack(const QString& text);
    void updateHasText();

    QString text_;
    bool hasText_ = false;
    bool embedded_ = false;
    QString hint_;
    bool canAttach_ = false;
    bool hasVoice_ = false;
    bool sending_ = false;
    std::deque<QString> queued_;  // taken out of the field, not yet accepted
    Sender sender_;
    PasteHandler pasteHandler_;
    QPointer<design::PasteOverride> paste_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvel::chats
