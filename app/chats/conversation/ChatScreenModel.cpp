/*
 * Drives one chat screen: it joins the chat list, the contacts and the message window into the
 * header, the body state and the message rows, and carries out sending, replying, calling and
 * attaching. Each listener first refreshes its own part, which sets listDirty_ where the rows are
 * affected, and then calls rebuildList, which does nothing unless that flag is set. Work on the
 * repository runs in spawned coroutines that can finish after the screen has closed, so they look
 * at the alive token before touching the model again. The unread count found at opening is settled
 * before anything is marked read.
 */
#include "chats/conversation/ChatScreenModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>
#include <algorithm>
#include <climits>

#include "chats/ChatsLog.h"
#include "chats/conversation/AttachmentSource.h"
#include "chats/conversation/CallAvailability.h"
#include "chats/conversation/ChatContacts.h"
#include "chats/conversation/ChatFileSender.h"
#include "chats/conversation/ComposerFiles.h"
#include "chats/conversation/ConversationTexts.h"
#include "chats/conversation/QuickConversationUi.h"
#include "chats/listing/ChatListProviders.h"
#include "chats/repository/ChatErrors.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "chats/repository/IncomingEvents.h"
#include "chats/repository/RepositoryActions.h"
#include "core/async/Spawn.h"
#include "core/hooks/ShellHooks.h"
#include "core/host/DesktopProviders.h"
#include "core/navigation/Navigator.h"
#include "core/navigation/RouteArgs.h"
#include "core/text/AppStrings.h"
#include "core/text/ComingSoon.h"
#include "data/demo/AwayCard.h"
#include "data/net/NetProviders.h"
#include "data/session/SessionProviders.h"
#include "design/gestures/Haptics.h"

namespace orvel::chats {

using data::AwayCard;
using data::ChatKind;
using data::ChatMessage;
using data::ChatSummary;
using data::identityProvider;
using data::serverConfigProvider;
using data::showsAwayCard;

namespace {

// Counted in UTF-16 units of the quoted body; the leading mark and the ellipsis come on top.
constexpr int kQuoteLength = 80;
// Applied after the own user has been taken out, so the caller is not counted in it.
constexpr int kMaxGroupCallMembers = 49;
// The unread messages a chat opens with that its first window holds (the divider above them).
constexpr qint64 kUnreadReach = 1000;

// Authors in the order of their first message. The order matters to chatCallRoute, which keeps
// only the front of the list.
QStringList distinctAuthors(const std::vector<ChatMessage>& messages) {
    QStringList out;
    for (const ChatMessage& m : messages)
        if (!out.contains(m.authorId)) out << m.authorId;
    return out;
}

// Wraps a known answer in a task. The composer's handlers use it to stay plain lambdas: a lambda
// that was itself a coroutine would read its captures from the lambda object after each
// suspension, and that object may be gone by then.
QCoro::Task<bool> answered(bool value) { co_return value; }

}  // namespace

// The quote is flattened to one line, so the only line break added is the one between quote and
// answer. "\r\n" is replaced before the single characters, otherwise it would leave two spaces. A
// body of "a\r\nb" answered with "ok" gives "› a b", a line break, then "ok". A target without
// text is quoted as the attachment word.
QString replyQuotedText(const ChatMessage& target, const QString& text) {
    QString quote = target.body.isEmpty() ? uiText(conversation_texts::attachmentWord) : target.body;
    quote.replace(QLatin1String("\r\n"), QLatin1String(" "));
    quote.replace(QLatin1Char('\n'), QLatin1Char(' '));
    quote.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (quote.size() > kQuoteLength) quote = cutOnCodePoint(quote, kQuoteLength) + QStringLiteral("…");
    return QStringLiteral("› ") + quote + QLatin1Char('\n') + text;
}

// Groups and work chats are called by their chat id, personal chats by the peer's id; an unknown
// chat, another kind or a missing peer gives no route. Group members are taken from the authors of
// the given messages, so someone who wrote none of them is not included. With 60 authors, the own
// user among them, 59 remain and the first 49 are kept.
std::optional<QString> chatCallRoute(const std::optional<ChatSummary>& chat, const std::vector<ChatMessage>& messages,
                                     const QString& ownUserId, bool video, bool callControllerAvailable) {
    if (!chat) return std::nullopt;
    const bool group = chat->kind == ChatKind::group || chat->kind == ChatKind::work;
    CallRoute route;
    if (group) {
        route.peer = chat->id;
    } else if (chat->kind == ChatKind::personal && chat->peerId && !chat->peerId->isEmpty()) {
        route.peer = *chat->peerId;
    } else {
        return std::nullopt;
    }
    if (callControllerAvailable) route.chat = chat->id;
    route.video = video;
    if (group) {
        QStringList members = distinctAuthors(messages);
        members.removeAll(ownUserId);
        route.members = members.mid(0, kMaxGroupCallMembers);
        route.title = chat->title;
    }
    return callRoute(route);
}

// The participant count is an estimate from the loaded messages plus the own user. If two others
// have written and the user has not, it is 3; if only the user has written, it is 1 and the
// general group text is shown instead. A chat not yet found in the list gets the online or
// last-seen text.
QString chatSubtitle(const std::optional<ChatSummary>& chat, const std::vector<ChatMessage>& messages,
                     const QString& ownUserId, bool peerOnline) {
    if (chat && chat->kind == ChatKind::assistant) return uiText(conversation_texts::assistantSubtitle);
    if (chat && (chat->kind == ChatKind::group || chat->kind == ChatKind::work)) {
        QStringList authors = distinctAuthors(messages);
        if (!authors.contains(ownUserId)) authors << ownUserId;
        const qsizetype n = authors.size();
        return n < 2 ? uiText(conversation_texts::groupSubtitle) : AppStrings::current().participantCount(n);
    }
    return uiText(peerOnline ? conversation_texts::onlineSubtitle : conversation_texts::lastSeenRecently);
}

ChatScreenModel::ChatScreenModel(QObject* parent) : ScopedViewModel(parent) {
    composer_.setCanAttach(true);
    // The handler checks this token before it touches the model, because it captures a bare
    // pointer.
    std::weak_ptr<const bool> alive = this->alive();
    composer_.setSender([this, alive](QString text) -> QCoro::Task<bool> {
        if (alive.expired()) return answered(false);
        return sendComposedText(std::move(text));
    });
    connect(&composer_, &MessageComposerModel::attachRequested, this, &ChatScreenModel::attachFiles);
}

// The listeners capture a bare pointer to the model, so their subscriptions are dropped here,
// while all members still exist, and not somewhere in the middle of member destruction.
ChatScreenModel::~ChatScreenModel() { subscriptions_.clear(); }

// The id can still change as long as start has not gone through. Without a container start leaves
// started_ unset, and attached tries again.
void ChatScreenModel::setChatId(const QString& id) {
    if (id == chatId_ || started_) return;  // a screen shows one chat; another chat builds a new screen
    chatId_ = id;
    emit chatIdChanged();
    start();
}

void ChatScreenModel::setEmbedded(bool embedded) {
    if (embedded == embedded_) return;
    embedded_ = embedded;
    composer_.setEmbedded(embedded);
    emit embeddedChanged();
}

void ChatScreenModel::setView(QQuickItem* view) {
    if (view == view_) return;
    view_ = view;
    // Only an absent ui_ or one made here is replaced when the view changes; any other
    // implementation of the interface stays in place.
    if (!ui_ || dynamic_cast<QuickConversationUi*>(ui_.get()))
        ui_ = std::make_shared<QuickConversationUi>(view, alive());
    emit viewChanged();
}

void ChatScreenModel::attached() { start(); }

// Needs both the container and the chat id, which may arrive in either order, so setChatId and
// attached both call it and started_ lets it through once. The refreshes at the end read what the
// providers hold already, so the screen does not wait for the next change to fill itself.
void ChatScreenModel::start() {
    ProviderContainer* scope = container();
    if (started_ || !scope || chatId_.isEmpty()) return;
    started_ = true;
    const std::optional<Identity> identity = scope->read(identityProvider);
    if (identity && !identity->userId.isEmpty()) ownUserId_ = identity->userId;

    // Each input marks the list; it is built once per change, however many inputs changed.
    subscriptions_.push_back(scope->listen(
        chatListStreamProvider,
        [this](const auto&, const AsyncValue<std::vector<ChatSummary>>&) {
            refreshChat();
            rebuildList();
        },
        false));
    subscriptions_.push_back(scope->listen(
        chatContactsProvider,
        [this](const auto&, const AsyncValue<std::vector<Contact>>&) {
            refreshPeer();
            rebuildList();
        },
        false));
    subscriptions_.push_back(scope->listen(
        chatMessagesProvider(chatId_),
        [this](const auto&, const AsyncValue<data::ChatMessageWindow>&) {
            refreshMessages();
            rebuildList();
        },
        false));

    std::weak_ptr<const bool> alive = this->alive();
    composer_.setPasteHandler([this, alive, scope]() -> QCoro::Task<bool> {
        if (alive.expired() || !ui_) return answered(false);
        // Captures the container and not the model, so pasted paths can still be queued when the
        // screen closes during the paste. The container has to outlive the paste.
        auto addPending = [scope](const QStringList& paths) {
            scope->notifier(pendingFilesProvider).addPendingFiles(paths);
        };
        return pasteIntoComposer(ui_, scope->read(attachmentSourceProvider), scope->read(chatFileSenderProvider),
                                 chatId_, addPending, systemClock().now());
    });
    // Coming back to the application can turn a chat that was merely open into one being looked
    // at, without any change in the data to trigger the marking.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this] { markReadWhileLookedAt(); });
    spawn(showInRepository(), QStringLiteral("chat screen"));
    refreshChat();
    refreshPeer();
    refreshMessages();
    rebuildList();
}

// Keeps the handle from showChatFromScreen in shownInRepository_ for as long as the model lives.
// If the screen closed during the wait, the handle is released with this coroutine. A failure is
// only logged: the handle stays null and the chat remains usable.
QCoro::Task<> ChatScreenModel::showInRepository() {
    ProviderContainer* scope = container();
    std::weak_ptr<const bool> alive = this->alive();
    // What markReadWhileLookedAt would mark at once: after the open's unread count is settled,
    // while the user looks at the chat.
    auto lookedAt = [this, alive] { return !alive.expired() && unreadAtOpen_ && ui_ && ui_->isLookedAt(); };
    std::shared_ptr<const void> shown;
    try {
        shown = co_await showChatFromScreen(*scope, chatId_, std::move(lookedAt));
    } catch (...) {
        qCInfo(lcChats) << "the chat's arrivals are not read on arrival:" << describeError(std::current_exception());
    }
    if (alive.expired()) co_return;
    shownInRepository_ = std::move(shown);
}

// markingRead_ keeps a second run from being started by markReadWhileLookedAt while this one
// waits. After a success the check runs again; after a failure it does not, which avoids an
// endless loop of failing attempts, and the next chat change or application state change tries
// again.
QCoro::Task<> ChatScreenModel::markReadOnce() {
    ProviderContainer* scope = container();
    const QString id = chatId_;
    std::weak_ptr<const bool> alive = this->alive();
    markingRead_ = true;
    bool marked = false;
    try {
        co_await markChatReadFromScreen(*scope, id);
        marked = true;
    } catch (...) {
        qCInfo(lcChats) << "marking a chat read failed:" << describeError(std::current_exception());
    }
    if (alive.expired()) co_return;
    markingRead_ = false;
    if (marked) markReadWhileLookedAt();  // something may have arrived meanwhile
}

// unreadAtOpen_ must be settled first, because marking lowers the chat's unread count, and the
// divider and the first window depend on the count before that.
void ChatScreenModel::markReadWhileLookedAt() {
    if (markingRead_ || !unreadAtOpen_ || !chat_ || chat_->unread <= 0 || !ui_ || !ui_->isLookedAt()) return;
    spawn(markReadOnce(), QStringLiteral("chat screen"));
}

void ChatScreenModel::settleUnreadAtOpen(const AsyncValue<std::vector<ChatSummary>>& list) {
    // Set once, from the first chat list there is (a chat opened before the list loaded waits for
    // it), then the chat is marked read.
    if (unreadAtOpen_ || list.isLoading()) return;
    // An optional holding 0 still counts as set. Storing it before the search means that a failed
    // list, or one without this chat, settles as nothing unread and this part does not run again.
    unreadAtOpen_ = 0;
    listDirty_ = true;
    if (const auto* chats = list.valueOrNull()) {
        const auto it =
            std::find_if(chats->begin(), chats->end(), [&](const ChatSummary& c) { return c.id == chatId_; });
        if (it != chats->end()) unreadAtOpen_ = it->unread;
    }
    // Half a page is added so that some earlier messages appear above the unread divider. With 30
    // unread the window reaches 30 plus half a page; with 2500 it reaches 1000 plus half a page,
    // and the rest is loaded on scrolling back.
    if (MessageWindowSize* window = windowSize())
        window->reach(int(std::min(*unreadAtOpen_, kUnreadReach)) + MessageWindowSize::kPage / 2);
    if (showsAwayCard(container()->read(serverConfigProvider).hasServer(), chatId_, *unreadAtOpen_)) {
        auto* card = new AwayCard(this);
        // Limited before the narrowing to int: 12000 unread reach the card as 9999.
        card->setUnread(int(std::min<qint64>(*unreadAtOpen_, 9999)));
        card->setTime(systemClock().now());
        card->setLanguage(AppStrings::current().localeName());
        connect(card, &AwayCard::noticeRequested, this, [this](const QString& text, int) { notice(text); });
        awayCard_ = card;
    }
    // Runs without asking whether the chat is looked at, since opening it counts as reading. No
    // other marking can be under way here, because markReadWhileLookedAt returns early until
    // unreadAtOpen_ is set.
    spawn(markReadOnce(), QStringLiteral("chat screen"));
    emit bodyChanged();
}

// The unread count is settled before the comparison below, so a first list that does not contain
// this chat settles it too. The early return keeps changes to other chats from redrawing the
// header or rebuilding the rows.
void ChatScreenModel::refreshChat() {
    const AsyncValue<std::vector<ChatSummary>> list = container()->read(chatListStreamProvider);
    settleUnreadAtOpen(list);
    std::optional<ChatSummary> found;
    if (const auto* chats = list.valueOrNull()) {
        const auto it =
            std::find_if(chats->begin(), chats->end(), [&](const ChatSummary& c) { return c.id == chatId_; });
        if (it != chats->end()) found = *it;
    }
    if (found == chat_) return;
    chat_ = std::move(found);
    list_.setScamCheck(chat_ && chat_->kind != ChatKind::assistant && !isSystemConversation(chat_->id));
    listDirty_ = true;
    refreshPeer();  // the peer follows the chat
    emit headerChanged();
    markReadWhileLookedAt();
}

// Runs after a change of either the contacts or the chat, as the peer depends on both. Contacts
// without a value count as an empty list. It only sets listDirty_; the caller has to follow with
// rebuildList for new names to show.
void ChatScreenModel::refreshPeer() {
    const AsyncValue<std::vector<Contact>> contacts = container()->read(chatContactsProvider);
    std::vector<Contact> all = contacts.valueOrNull() ? *contacts.valueOrNull() : std::vector<Contact>{};
    if (all != contacts_) {
        contacts_ = std::move(all);
        listDirty_ = true;  // sender names and marks come from the contacts
    }
    std::optional<Contact> found;
    if (chat_ && chat_->peerId) {
        const auto it =
            std::find_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) { return c.id == *chat_->peerId; });
        if (it != contacts_.end()) found = *it;
    }
    if (found != peer_) {
        peer_ = std::move(found);
        emit headerChanged();
    }
}

// The body state is compared before and after, so new messages in a filled chat do not emit
// bodyChanged, while the step from "empty" to "list" does. A state without a value leaves the rows
// loaded so far untouched.
void ChatScreenModel::refreshMessages() {
    const QString before = bodyState();
    messageState_ = container()->read(chatMessagesProvider(chatId_));
    if (const auto* window = messageState_.valueOrNull()) {
        if (window->messages != *loaded_ || window->ownBefore != ownBefore_) {
            // A new vector is made instead of changing the old one, because list_ was given the
            // same shared pointer. loaded_ is dereferenced without a check throughout, so it must
            // never be null.
            loaded_ = std::make_shared<const std::vector<ChatMessage>>(window->messages);
            ownBefore_ = window->ownBefore;
            listDirty_ = true;
        }
        if (window->hasOlder != hasOlder_) {
            hasOlder_ = window->hasOlder;
            listDirty_ = true;
        }
    }
    if (bodyState() != before) emit bodyChanged();
}

void ChatScreenModel::rebuildList() {
    if (!listDirty_) return;
    listDirty_ = false;
    list_.setNow(systemClock().now());
    // The count from opening is passed, not the chat's current one, so the divider keeps its place
    // after the messages have been marked read.
    list_.setMessages(loaded_, MessageRows::Inputs{ownUserId_, unreadAtOpen_.value_or(0), groupKind(),
                                                   senderFactsOf(contacts_), ownBefore_});
    std::weak_ptr<const bool> alive = this->alive();
    list_.setOlder(hasOlder_, [this, alive] {
        if (alive.expired()) return;
        // A window wider than the rows loaded is a page on its way: one page at a time.
        MessageWindowSize* window = windowSize();
        // With 60 rows loaded, a window of 60 may widen, while a window of 90 is still being
        // filled and further requests are ignored.
        if (window && window->size() <= int(loaded_->size())) window->widen();
    });
    if (groupKind()) emit headerChanged();  // the participant count follows the loaded messages
    showPendingMessage();
}

// Null before there is a container or a chat id. The pointer is borrowed from the provider's
// shared object, so use it at once and do not store it.
MessageWindowSize* ChatScreenModel::windowSize() const {
    ProviderContainer* scope = container();
    if (!scope || chatId_.isEmpty()) return nullptr;
    return scope->read(messageWindowSizeProvider(chatId_)).get();
}

void ChatScreenModel::settleAtLatest() {
    // A window widened to reach a wanted message must not shrink before that message has been
    // shown.
    if (!pendingShow_.isEmpty()) return;
    if (MessageWindowSize* window = windowSize()) window->shrink();
}

// Rows already loaded are searched first; if pendingShow_ is still set afterwards, the message
// lies further back and the window has to grow. A later call replaces the wanted id, and the
// search for the earlier one then stops by itself.
void ChatScreenModel::showMessage(const QString& messageId) {
    if (messageId.isEmpty() || !container()) return;
    pendingShow_ = messageId;
    showPendingMessage();
    if (!pendingShow_.isEmpty()) spawn(loadBackTo(messageId), QStringLiteral("chat screen"));
}

QCoro::Task<> ChatScreenModel::loadBackTo(QString messageId) {
    ProviderContainer* scope = container();
    std::weak_ptr<const bool> alive = this->alive();
    std::optional<qint64> newer;
    try {
        const std::shared_ptr<ChatRepository> repository = co_await scope->readFuture(chatRepositoryProvider);
        newer = co_await repository->messagesNewerThan(chatId_, messageId);
    } catch (...) {
        qCInfo(lcChats) << "finding a message failed:" << describeError(std::current_exception());
    }
    if (alive.expired() || pendingShow_ != messageId) co_return;
    // A message that could not be found is given up, which also lets settleAtLatest shrink the
    // window again.
    if (!newer) {
        pendingShow_.clear();
        co_return;
    }
    // The row is shown once the widened window arrives.
    if (MessageWindowSize* window = windowSize())
        window->reach(int(std::min<qint64>(*newer + 1 + MessageWindowSize::kPage / 2, INT_MAX)));
}

void ChatScreenModel::showPendingMessage() {
    if (pendingShow_.isEmpty()) return;
    for (int row = 0; row < list_.count(); ++row)
        if (list_.messageAt(row)->id == pendingShow_) {
            // Cleared before the signal, so a handler that calls settleAtLatest or showMessage
            // finds no request left over.
            pendingShow_.clear();
            emit messageRowShown(row);
            return;
        }
}

QString ChatScreenModel::subtitle() const { return chatSubtitle(chat_, *loaded_, ownUserId_, online()); }

QString ChatScreenModel::avatarName() const { return assistantKind() ? QStringLiteral("Orvel") : title(); }

// Groups, and chats not yet found in the list, have no peer and use the chat id.
QString ChatScreenModel::avatarId() const {
    if (assistantKind()) return QStringLiteral("orvel");
    return chat_ && chat_->peerId ? *chat_->peerId : chatId_;
}

// The error is tested first, so a failed state shows as "failed" even if it still carries earlier
// messages. The value test has to come before the last line, which dereferences the value.
QString ChatScreenModel::bodyState() const {
    if (messageState_.hasError()) return QStringLiteral("failed");
    if (!messageState_.hasValue()) return QStringLiteral("loading");
    return messageState_.valueOrNull()->messages.empty() ? QStringLiteral("empty") : QStringLiteral("list");
}

// Uses the same fallback word as replyQuotedText, so the reply bar and the sent quote agree for a
// message without text.
QString ChatScreenModel::replyBody() const {
    if (!replyTarget_) return {};
    return replyTarget_->body.isEmpty() ? uiText(conversation_texts::attachmentWord) : replyTarget_->body;
}

// The texts are looked up each time they are read, so emitting the change signals is enough to
// bring in the new language; the rows and the composer refresh their own.
void ChatScreenModel::retranslate() {
    emit textsChanged();
    emit headerChanged();
    emit replyChanged();
    list_.retranslate();
    composer_.retranslate();
}

QVariantMap ChatScreenModel::texts() const {
    return {{QStringLiteral("writeFirst"), uiText(conversation_texts::writeFirst)},
            {QStringLiteral("openFailed"), uiText(conversation_texts::openFailed)},
            {QStringLiteral("search"), uiText(conversation_texts::searchInChat)},
            {QStringLiteral("askOrvel"), uiText(conversation_texts::askOrvel)},
            {QStringLiteral("call"), uiText(conversation_texts::call)},
            {QStringLiteral("videoCall"), uiText(conversation_texts::videoCall)},
            {QStringLiteral("block"), uiText(conversation_texts::block)},
            {QStringLiteral("unblock"), uiText(conversation_texts::unblock)},
            {QStringLiteral("back"), uiText(conversation_texts::back)},
            {QStringLiteral("reply"), uiText(conversation_texts::reply)},
            {QStringLiteral("cancelReply"), uiText(conversation_texts::cancelReply)},
            {QStringLiteral("unread"), uiText(conversation_texts::unreadDivider)},
            {QStringLiteral("jumpToLatest"), uiText(conversation_texts::jumpToLatest)}};
}

// Text and reply target are fixed here, before anything waits, so choosing another message during
// the send does not change what goes out.
QCoro::Task<bool> ChatScreenModel::sendComposedText(QString text) {
    const QString toSend = replyTarget_ ? replyQuotedText(*replyTarget_, text) : text;
    return sendThrough(chatId_, toSend, replyTarget_);
}

// All arguments are taken by value and the repository is held locally, so a message under way is
// still sent when the screen closes; notices and the reply state are touched only while the screen
// is shown. False means that the send failed or there was no container, true that the repository
// call completed.
QCoro::Task<bool> ChatScreenModel::sendThrough(QString chatId, QString text, std::optional<ChatMessage> target) {
    std::shared_ptr<const bool> shown = alive();
    ProviderContainer* scope = container();
    if (!scope) co_return false;
    try {
        const std::shared_ptr<ChatRepository> repository = co_await scope->readFuture(chatRepositoryProvider);
        co_await repository->sendTextMessage(chatId, text);
    } catch (const ChatArgumentError&) {
        if (*shown) notice(uiText(conversation_texts::messageTooLong));
        co_return false;
    } catch (...) {
        qCWarning(lcChats) << "sending a message failed:" << describeError(std::current_exception());
        if (*shown) notice(uiText(conversation_texts::sendFailed));
        co_return false;
    }
    // The reply is done once its message is stored; a reply target picked meanwhile stays.
    if (*shown && target && replyTarget_ && replyTarget_->id == target->id) {
        replyTarget_.reset();
        emit replyChanged();
    }
    co_return true;
}

void ChatScreenModel::startReply(int row) {
    const ChatMessage* message = list_.messageAt(row);
    if (!message) return;
    // A copy, as the row's message may be replaced when the list is rebuilt.
    replyTarget_ = *message;
    emit replyChanged();
    emit focusComposer();
}

// The keys are matched again in runMessageMenu, so a new entry needs a branch there. Copying is
// offered only where the text is more than white space.
QVariantList ChatScreenModel::messageMenu(int row) const {
    const ChatMessage* message = list_.messageAt(row);
    if (!message) return {};
    auto entry = [](const char* key, const TextPair& title) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("title"), uiText(title)}};
    };
    QVariantList out{entry("reply", conversation_texts::replyAction)};
    if (!message->body.trimmed().isEmpty()) out << entry("copy", conversation_texts::copyText);
    return out;
}

void ChatScreenModel::runMessageMenu(int row, const QString& key) {
    const ChatMessage* message = list_.messageAt(row);
    if (!message) return;
    if (key == QLatin1String("reply")) {
        startReply(row);
    } else if (key == QLatin1String("copy")) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(message->body);
        notice(uiText(conversation_texts::textCopied));
    }
}

void ChatScreenModel::cancelReply() {
    if (!replyTarget_) return;
    replyTarget_.reset();
    emit replyChanged();
}

void ChatScreenModel::retry(int row) {
    const ChatMessage* message = list_.messageAt(row);
    if (!message || !container()) return;
    spawn(retryFailedMessage(*container(), message->id), QStringLiteral("retry"));
}

// A chat without a route, such as the assistant's or one not yet loaded, makes the button do
// nothing at all; a route without a screen gives the notice.
void ChatScreenModel::startCall(bool video) {
    if (!container()) return;
    const bool controller = container()->read(callControllerAvailableProvider);
    const std::optional<QString> route = chatCallRoute(chat_, *loaded_, ownUserId_, video, controller);
    if (!route) return;
    // Until the call screen exists the button says so instead of opening an empty page.
    if (!hasScreen(*route)) {
        notice(comingSoonQuotedText(uiText(video ? conversation_texts::videoCall : conversation_texts::call)));
        return;
    }
    container()->read(navigatorProvider)->pushLocation(*route);
}

void ChatScreenModel::search() { notice(comingSoonText(uiText(conversation_texts::searchInChat))); }

void ChatScreenModel::askAssistant() {
    if (!container()) return;
    // The assistant area's way in, so repeated taps never stack assistant pages.
    const std::shared_ptr<ShellHooks> hooks = container()->read(shellHooksProvider);
    if (hooks && hooks->askAssistantFromScreen) {
        hooks->askAssistantFromScreen();
        return;
    }
    const QString route = chatRoutePath(QString::fromLatin1(kAssistantChatId));
    if (!hasScreen(route)) {
        notice(comingSoonQuotedText(uiText(conversation_texts::askOrvel)));
        return;
    }
    container()->read(navigatorProvider)->pushLocation(route);
}

void ChatScreenModel::back() {
    if (container()) container()->read(navigatorProvider)->pop();
}

void ChatScreenModel::hapticTick() { design::haptics().selectionClick(); }

void ChatScreenModel::attachFiles() {
    ProviderContainer* scope = container();
    if (!scope) return;
    // The qualified name is needed: inside the class, plain attachFiles finds this method and not
    // the free function. Chosen paths go to the container's pending files even if the screen has
    // closed, while the notice is dropped once the model is gone.
    spawn(orvel::chats::attachFiles(
              scope->read(desktopEventHubProvider),
              [scope](const QStringList& paths) { scope->notifier(pendingFilesProvider).addPendingFiles(paths); },
              [self = QPointer<ChatScreenModel>(this)](const QString& text) {
                  if (self) self->notice(text);
              }),
          QStringLiteral("attach"));
}

void ChatScreenModel::emoji() { notice(uiText(conversation_texts::noEmojiPanel)); }

// The sender may be null when no media area is installed and is passed on as it is.
void ChatScreenModel::insertImage(const QString& mimeType, const QByteArray& bytes) {
    if (!container() || !ui_) return;
    spawn(sendInsertedImage(ui_, container()->read(chatFileSenderProvider), chatId_, mimeType, bytes),
          QStringLiteral("inserted image"));
}

// Drops the text when there is no view yet or nothing to say, so callers need not check either.
void ChatScreenModel::notice(const QString& text) {
    if (ui_ && !text.isEmpty()) ui_->showNotice(text);
}

}  // namespace orvel::chats
