#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

#include "chats/conversation/MessageComposerModel.h"
#include "chats/conversation/MessageListModel.h"
#include "chats/repository/Contact.h"
#include "chats/repository/MessageWindowSize.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"
#include "data/store/ScreenRecords.h"

namespace orvel::chats {

class ConversationUi;

// The quotation a reply starts with: "› " + the answered body (or "Вложение") on one line, cut at 80
// characters with "…", then a line break and the text.
QString replyQuotedText(const data::ChatMessage& target, const QString& text);
// The call route of a chat, or none for a chat that cannot be called (absent, or personal without a
// peer). Group calls name up to 49 other authors of the loaded messages.
std::optional<QString> chatCallRoute(const std::optional<data::ChatSummary>& chat,
                                     const std::vector<data::ChatMessage>& messages, const QString& ownUserId,
                                     bool video, bool callControllerAvailable);
// The header's subtitle by chat kind.
QString chatSubtitle(const std::optional<data::ChatSummary>& chat, const std::vector<data::ChatMessage>& messages,
                     const QString& ownUserId, bool peerOnline);

// One conversation: header values by kind, the message list over the chat's stream, the composer
// with its reply target, and the screen's actions. The chat is marked read once, when the screen opens.
class ChatScreenModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged)
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY headerChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY headerChanged)
    Q_PROPERTY(bool online READ online NOTIFY headerChanged)
    Q_PROPERTY(bool verified READ verified NOTIFY headerChanged)
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY headerChanged)
    Q_PROPERTY(QString avatarId READ avatarId NOTIFY headerChanged)
    Q_PROPERTY(bool avatarSquare READ avatarSquare NOTIFY headerChanged)
    Q_PROPERTY(bool assistantKind READ assistantKind NOTIFY headerChanged)
    Q_PROPERTY(bool groupKind READ groupKind NOTIFY headerChanged)
    Q_PROPERTY(bool canBlock READ canBlock NOTIFY headerChanged)
    Q_PROPERTY(QString peerId READ peerId NOTIFY headerChanged)
    Q_PROPERTY(QString bodyState READ bodyState NOTIFY bodyChanged)
    Q_PROPERTY(orvel::chats::MessageListModel* messages READ messages CONSTANT)
    Q_PROPERTY(orvel::chats::MessageComposerModel* composer READ composer CONSTANT)
    Q_PROPERTY(bool replying READ replying NOTIFY replyChanged)
    Q_PROPERTY(QString replyBody READ replyBody NOTIFY replyChanged)
    Q_PROPERTY(int unreadAtOpen READ unreadAtOpen NOTIFY bodyChanged)
    Q_PROPERTY(QObject* awayCard READ awayCard NOTIFY bodyChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit ChatScreenModel(QObject* parent = nullptr);
    ~ChatScreenModel() override;

    QString chatId() const { return chatId_; }
    void setChatId(const QString& id);
    bool embedded() const { return embedded_; }
    void setEmbedded(bool embedded);
    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);

    QString title() const { return chat_ ? chat_->title : QString(); }
    QString subtitle() const;
    bool online() const { return peer_ && peer_->online; }
    bool verified() const { return peer_ && peer_->verified; }
    QString avatarName() const;
    QString avatarId() const;
    bool avatarSquare() const { return chat_ && chat_->kind == data::ChatKind::work; }
    bool assistantKind() const { return chat_ && chat_->kind == data::ChatKind::assistant; }
    bool groupKind() const {
        return chat_ && (chat_->kind == data::ChatKind::group || chat_->kind == data::ChatKind::work);
    }
    bool canBlock() const {
        return chat_ && chat_->kind == data::ChatKind::personal && chat_->peerId && !chat_->peerId->isEmpty();
    }
    QString peerId() const { return chat_ && chat_->peerId ? *chat_->peerId : QString(); }
    // "loading", "empty", "list" or "failed".
    QString bodyState() const;
    MessageListModel* messages() { return &list_; }
    MessageComposerModel* composer() { return &composer_; }
    bool replying() const { return replyTarget_.has_value(); }
    QString replyBody() const;
    int unreadAtOpen() const { return int(unreadAtOpen_.value_or(0)); }
    // The demo's summary of what happened while the user was away, shown above the unread divider;
    // null unless the demo has one for this chat and it was opened with at least 10 unread.
    QObject* awayCard() const { return awayCard_; }
    QVariantMap texts() const;
    const std::optional<data::ChatMessage>& replyTarget() const { return replyTarget_; }

    // The composer's send: the text (with the reply's quotation) goes to the repository; answers
    // whether it was taken. The reply target stays until then.
    QCoro::Task<bool> sendComposedText(QString text);

    Q_INVOKABLE void startReply(int row);
    Q_INVOKABLE void cancelReply();
    // A message's menu (a right-click): [{key, title}] with "reply" and, for a text, "copy".
    Q_INVOKABLE QVariantList messageMenu(int row) const;
    Q_INVOKABLE void runMessageMenu(int row, const QString& key);
    Q_INVOKABLE void retry(int row);
    Q_INVOKABLE void startCall(bool video);
    Q_INVOKABLE void search();
    Q_INVOKABLE void askAssistant();
    Q_INVOKABLE void back();
    // The short tick before jumping to the newest messages.
    Q_INVOKABLE void hapticTick();
    // The view is at the newest messages again: the loaded window goes back to one page.
    Q_INVOKABLE void settleAtLatest();
    // Loads the chat back to this message, then asks the view to show its row.
    Q_INVOKABLE void showMessage(const QString& messageId);
    Q_INVOKABLE void attachFiles();
    // The composer's emoji button: this edition has no panel of its own and says so.
    Q_INVOKABLE void emoji();
    Q_INVOKABLE void insertImage(const QString& mimeType, const QByteArray& bytes);

    // For hosts without a window (tests): where notices and sheets go.
    void setConversationUi(std::shared_ptr<ConversationUi> ui) { ui_ = std::move(ui); }

signals:
    void chatIdChanged();
    void embeddedChanged();
    void viewChanged();
    void headerChanged();
    void bodyChanged();
    void replyChanged();
    void textsChanged();
    // Asks the view to focus the composer's field.
    void focusComposer();
    // Asks the view to bring this row into view (after showMessage).
    void messageRowShown(int row);

protected:
    void attached() override;
    void retranslate() override;

private:
    void start();
    void settleUnreadAtOpen(const AsyncValue<std::vector<data::ChatSummary>>& list);
    // Each reads one input and marks the list when it changed what the rows show.
    void refreshChat();
    void refreshPeer();
    void refreshMessages();
    // Builds the list once when marked.
    void rebuildList();
    void notice(const QString& text);
    QCoro::Task<bool> sendThrough(QString chatId, QString text, std::optional<data::ChatMessage> target);
    QCoro::Task<> markReadOnce();
    // Lets the repository store the chat's arrivals read while the user looks at it.
    QCoro::Task<> showInRepository();
    // Marks the chat read again when something unread arrived while the user looks at it.
    void markReadWhileLookedAt();

    QString chatId_;
    bool embedded_ = false;
    QPointer<QQuickItem> view_;
    bool started_ = false;
    bool listDirty_ = true;
    bool markingRead_ = false;
    std::optional<qint64> unreadAtOpen_;
    std::optional<data::ChatSummary> chat_;
    std::optional<Contact> peer_;
    std::vector<Contact> contacts_;
    QCoro::Task<> loadBackTo(QString messageId);
    void showPendingMessage();
    MessageWindowSize* windowSize() const;

    AsyncValue<data::ChatMessageWindow> messageState_;
    bool hasOlder_ = false;
    bool ownBefore_ = false;
    QString pendingShow_;
    std::shared_ptr<const std::vector<data::ChatMessage>> loaded_ =
        std::make_shared<const std::vector<data::ChatMessage>>();
    QString ownUserId_ = QStringLiteral("me");
    std::optional<data::ChatMessage> replyTarget_;
    MessageListModel list_;
    MessageComposerModel composer_;
    std::shared_ptr<ConversationUi> ui_;
    QObject* awayCard_ = nullptr;
    std::vector<ProviderSubscription> subscriptions_;
    std::shared_ptr<const void> shownInRepository_;
};

}  // namespace orvel::chats
