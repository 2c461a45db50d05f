#pragma once

#include <QDateTime>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "chats/conversation/MessageComposerModel.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::assistant {

class AssistantConversation;
class CardActionRunner;
class ConfirmDialogs;
class PendingAssistantPrompt;

// The assistant chat: the conversation of the container (newest line first), the thinking line, the
// composer, the cards' actions one at a time with their yes/no question, and the pending prompt that
// other parts of the app hand over. Replies that arrive after the screen closed still reach the
// conversation; only this screen's own flags stay alone.
class AssistantScreenModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // [{kind: "user" | "reply" | "card" | "notice", text, time, card, line}], newest first; `line` is
    // the line's place in the conversation.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY linesChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY thinkingChanged)
    Q_PROPERTY(QString busyActionId READ busyActionId NOTIFY busyChanged)
    // The yes/no question of this screen's running action, while one is open.
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmQuestion READ confirmQuestion NOTIFY confirmChanged)
    Q_PROPERTY(orvel::chats::MessageComposerModel* composer READ composer CONSTANT)
public:
    explicit AssistantScreenModel(QObject* parent = nullptr);
    ~AssistantScreenModel() override;

    bool embedded() const { return embedded_; }
    void setEmbedded(bool embedded);
    QVariantMap texts() const;
    QVariantList lines() const;
    QDateTime now() const;
    bool thinking() const { return thinking_; }
    QString busyActionId() const;
    bool confirmOpen() const;
    QString confirmQuestion() const;
    chats::MessageComposerModel* composer() const { return composer_; }

    // Sends one request and adds its lines to the conversation; never fails.
    Q_INVOKABLE void sendAssistantRequest(const QString& text);
    // A card's action button: the action `actionId` of the card on conversation line `line`.
    Q_INVOKABLE void runAction(int line, const QString& actionId);
    // A card's link: says it is not in this edition yet.
    Q_INVOKABLE void openLink(const QString& text);
    Q_INVOKABLE void answerConfirm(bool yes);

signals:
    void embeddedChanged();
    void textsChanged();
    void linesChanged();
    void thinkingChanged();
    void busyChanged();
    void confirmChanged();
    // A short notice for the screen's snack (4 s).
    void notice(const QString& text);

protected:
    void attached() override;
    void retranslate() override { emit textsChanged(); }

private:
    void takePendingPromptSoon();
    void setThinking(bool thinking);

    bool embedded_ = false;
    bool thinking_ = false;
    bool takeScheduled_ = false;
    chats::MessageComposerModel* composer_;
    CardActionRunner* runner_ = nullptr;
    std::shared_ptr<AssistantConversation> conversation_;
    std::shared_ptr<PendingAssistantPrompt> pending_;
    std::shared_ptr<ConfirmDialogs> dialogs_;
};

}  // namespace orvel::assistant
