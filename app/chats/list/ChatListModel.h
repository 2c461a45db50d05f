#pragma once

#include <QDateTime>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

#include "chats/list/ChatListView.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"
#include "design/kit/forms/RefreshModel.h"

namespace orvel::chats {

// The chats tab's rows (after its header) and everything its header, folder bar and awaiting card
// show, rebuilt from the chat list (ordered here with the current pins), the pins, the archive and
// deletions, the verified contacts, the selected chat and the tab's view state on every change of one
// of them. Row changes reach the view as the smallest window of removed and inserted rows (or one
// move), so a new message keeps the scroll position.
class ChatListModel : public ScopedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY layoutModeChanged)
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY layoutModeChanged)
    Q_PROPERTY(bool showsAskOrvel READ showsAskOrvel NOTIFY layoutModeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY viewChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY viewChanged)
    // Why the chat store did not open, when it did not.
    Q_PROPERTY(QString failureText READ failureText NOTIFY viewChanged)
    // True when the store's file cannot be read: it can be kept aside for an empty start.
    Q_PROPERTY(bool canSetAside READ canSetAside NOTIFY viewChanged)
    Q_PROPERTY(QVariantList folders READ folders NOTIFY viewChanged)
    Q_PROPERTY(int folder READ folder NOTIFY viewChanged)
    Q_PROPERTY(bool searchOpen READ searchOpen NOTIFY viewChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY viewChanged)
    Q_PROPERTY(bool archiveExpanded READ archiveExpanded NOTIFY viewChanged)
    Q_PROPERTY(int awaitingCount READ awaitingCount NOTIFY viewChanged)
    Q_PROPERTY(QVariantList awaitingAvatars READ awaitingAvatars NOTIFY viewChanged)
    Q_PROPERTY(QString awaitingSummary READ awaitingSummary NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        ChatIdRole,
        TitleRole,
        HintRole,
        PreviewTextRole,
        PreviewAuthorRole,
        TimeLabelRole,
        UnreadRole,
        MutedRole,
        VerifiedRole,
        SelectedRole,
        PinnedRole,
        AvatarNameRole,
        AvatarIdRole,
        AvatarSquareRole,
        ArchivedRole,
        DividerRole,
        TextRole,
    };

    explicit ChatListModel(QObject* parent = nullptr);
    ~ChatListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool wide() const { return wide_; }
    void setWide(bool wide);
    double screenWidth() const { return screenWidth_; }
    void setScreenWidth(double width);
    bool showsAskOrvel() const { return !wide_ && screenWidth_ >= 360; }
    bool loading() const { return loading_; }
    bool failed() const { return failed_; }
    QString failureText() const { return failureText_; }
    bool canSetAside() const { return failed_ && setAsideAllowed_; }
    QVariantList folders() const;
    int folder() const { return int(in_.folder); }
    bool searchOpen() const { return search_.has_value(); }
    QString searchText() const { return search_.value_or(QString()); }
    bool archiveExpanded() const { return in_.archiveExpanded; }
    int awaitingCount() const { return int(view_.awaiting.size()); }
    QVariantList awaitingAvatars() const;
    QString awaitingSummary() const;
    QVariantMap texts() const;

    // What the view hands in.
    Q_INVOKABLE void selectFolder(int index);
    Q_INVOKABLE void toggleSearch();
    Q_INVOKABLE void setSearchText(const QString& text);
    Q_INVOKABLE void toggleArchive();
    Q_INVOKABLE void openChat(const QString& chatId);
    Q_INVOKABLE void openAwaiting();
    Q_INVOKABLE void newChat();
    // Opens the chat store again after it failed to open.
    Q_INVOKABLE void retryOpen();
    // Asks first; on yes the damaged file is renamed (never deleted) and an empty store opens.
    Q_INVOKABLE void askSetAside(QQuickItem* context);
    Q_INVOKABLE void findSomeone();
    // Answers the notice to show ("" when something opened).
    Q_INVOKABLE QString askAssistant();
    // The keyboard's way through the rows: the chat row after (step 1) or before (step -1) `row`, from
    // the top when `row` is -1; -1 when there is none.
    Q_INVOKABLE int stepChatRow(int row, int step) const;
    Q_INVOKABLE QString chatIdAt(int row) const;
    // A row's swipe tiles: {leading: [...], trailing: [...]}, each {id, label, icon, colourRole}.
    Q_INVOKABLE QVariantMap swipeActions(const QString& chatId, bool inArchive) const;
    // Runs a tile; answers the notice to show ("" for none). "delete" only asks the view to confirm.
    Q_INVOKABLE QString runSwipeAction(const QString& chatId, const QString& actionId);
    // The menu sheet's rows for the current pins: [{key, title, glyph, subtitle, enabled}].
    Q_INVOKABLE QVariantList menuRows(const QString& chatId) const;
    Q_INVOKABLE QString runMenuRow(const QString& chatId, const QString& key);
    // The right-click menu: the menu sheet's rows, then every swipe tile they do not already hold
    // (mark read, archive, delete), in the same shape.
    Q_INVOKABLE QVariantList pointerMenuRows(const QString& chatId, bool inArchive) const;
    // Runs a right-click row; "delete" asks near `context` first. Answers the notice to show.
    Q_INVOKABLE QString runPointerMenuRow(QQuickItem* context, const QString& chatId, const QString& key);
    Q_INVOKABLE QString chatTitle(const QString& chatId) const;
    Q_INVOKABLE QString deleteTitle(const QString& chatId) const;
    Q_INVOKABLE QString deleteText() const;
    // The delete flow: asks with the delete dialog near `context`; only a "Delete" hides the chat locally.
    Q_INVOKABLE void askDelete(QQuickItem* context, const QString& chatId);
    // The pull-to-refresh of the list: flushes the outbox, ending after at most 8 s.
    Q_INVOKABLE void bindRefresh(orvel::design::RefreshModel* refresh);

    // Takes a new chat list, newest first, as the repository's stream delivers it.
    void setChats(std::vector<data::ChatSummary> chats);
    // Shows every row and text again in the current language: authors, times and texts are made when
    // shown.
    void retranslate() override;
    const ChatListView& view() const { return view_; }

signals:
    void layoutModeChanged();
    void viewChanged();
    void textsChanged();

protected:
    void attached() override;

private:
    void takeList(const AsyncValue<std::vector<data::ChatSummary>>& list);
    const data::ChatSummary* rowChat(int row) const;
    const data::ChatSummary* findChat(const QString& chatId) const;
    void readInputs();
    void rebuild();
    void applyRows(ChatListView next);

    std::vector<ProviderSubscription> subscriptions_;
    std::shared_ptr<const std::vector<data::ChatSummary>> raw_;  // newest first, as the repository gives it
    bool rawChanged_ = false;
    QStringList orderedPins_;
    ChatListInputs in_;
    ChatListView view_;  // what the rows show, over shown_ at shownNow_
    std::shared_ptr<const std::vector<data::ChatSummary>> shown_;
    QDateTime shownNow_;
    std::optional<QString> search_;
    bool wide_ = false;
    double screenWidth_ = 0;
    bool loading_ = true;
    bool failed_ = false;
    QString failureText_;
    bool setAsideAllowed_ = false;
};

}  // namespace orvel::chats
