/*
 * Presents the chat list as a Qt list model and carries out what the user does in it. Providers
 * feed rebuild(), which gathers the inputs, orders the chats by the pins, builds the rows and lets
 * applyRows() turn the difference into row signals. Rows refer to chats by their index in shown_,
 * so view_ and shown_ have to be replaced together. Folder, search and archive commands only set a
 * provider; the subscription made in attached() then brings the change back through rebuild().
 * Questions to the user run as spawned coroutines that check after each wait whether the model
 * still exists.
 */
#include "chats/list/ChatListModel.h"

#include <QTimer>
#include <unordered_map>

#include "chats/ChatsLog.h"
#include "chats/ChatsTexts.h"
#include "chats/list/ChatListActions.h"
#include "chats/list/ChatListRoutes.h"
#include "chats/list/ChatListState.h"
#include "chats/list/ChatListTexts.h"
#include "chats/list/StoreFailureText.h"
#include "chats/listing/ChatListOrder.h"
#include "chats/listing/ChatListProviders.h"
#include "chats/listing/ChatOpening.h"
#include "chats/listing/ChatVisibility.h"
#include "chats/listing/PinnedChats.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/async/Spawn.h"
#include "core/host/DesktopProviders.h"
#include "core/providers/AppProviders.h"
#include "core/storage/LockAwareSecureStore.h"
#include "core/text/AppStrings.h"
#include "core/text/Formatters.h"
#include "data/net/NetProviders.h"
#include "data/realtime/Completer.h"
#include "design/kit/Kit.h"
#include "design/kit/forms/RefreshModel.h"
#include "design/kit/sheets/QuestionDialog.h"
#include "design/kit/sheets/SheetRoutes.h"

namespace orvel::chats {

using data::ChatKind;
using data::ChatSummary;
using data::Completer;
using data::serverConfigProvider;

namespace t = chat_list_texts;

namespace {

const char* kindName(ChatListRowKind kind) {
    switch (kind) {
        case ChatListRowKind::awaiting:
            return "awaiting";
        case ChatListRowKind::chat:
            return "chat";
        case ChatListRowKind::empty:
            return "empty";
        case ChatListRowKind::findSomeone:
            return "findSomeone";
        case ChatListRowKind::archive:
            return "archive";
        case ChatListRowKind::archivedChat:
            return "archivedChat";
    }
    return "";
}

// A missing hint and an empty one count alike; a real one takes the place of the message preview
// in data().
bool hasHint(const ChatSummary& c) { return c.hint && !c.hint->isEmpty(); }

// The own messages' author is stored as "Вы" or "You" in the language of the moment it was written;
// it is shown in the current one.
QString shownAuthor(const QString& stored) {
    if (stored == QString::fromUtf16(chat_texts::you.ru) || stored == QString::fromUtf16(chat_texts::you.en))
        return uiText(chat_texts::you);
    return stored;
}

// The outbox flush of a pull, ending after at most 8 s; failures are dropped.
QCoro::Task<> flushForRefresh(ProviderContainer* container) {
    try {
        TimerFactory* timers = container->read(timersProvider);
        // The 8 seconds start only after this wait for the repository. Past it the container is
        // not used again.
        const std::shared_ptr<ChatRepository> repository = co_await container->readFuture(chatRepositoryProvider);
        // Settled by whichever comes first: the flush or the deadline.
        Completer<void> ended;
        // The flush gets its own share of the repository, because it may run on after the deadline
        // has ended the pull. A failed flush completes `ended` too, so the pull does not have to
        // sit out the deadline.
        spawn(
            [](std::shared_ptr<ChatRepository> repo, Completer<void> done) -> QCoro::Task<> {
                try {
                    co_await repo->flushOutbox();
                } catch (const std::exception& e) {
                    qCWarning(lcChats) << "pull-to-refresh flush failed:" << e.what();
                }
                done.complete();
            }(repository, ended),
            QStringLiteral("chats"));
        const std::unique_ptr<TimerHandle> deadline = timers->singleShot(8000, [ended]() mutable { ended.complete(); });
        QCoro::Task<> waiting = ended.future();
        co_await std::move(waiting);
    } catch (const std::exception& e) {
        qCWarning(lcChats) << "pull-to-refresh without a repository:" << e.what();
    }
}

}  // namespace

ChatListModel::ChatListModel(QObject* parent) : ScopedListModel(parent) {}
ChatListModel::~ChatListModel() = default;

// A flat list: a valid parent is a row, and rows have no children.
int ChatListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(view_.rows.size()); }

QHash<int, QByteArray> ChatListModel::roleNames() const {
    return {{KindRole, "kind"},
            {KeyRole, "rowKey"},
            {ChatIdRole, "chatId"},
            {TitleRole, "title"},
            {HintRole, "hint"},
            {PreviewTextRole, "previewText"},
            {PreviewAuthorRole, "previewAuthor"},
            {TimeLabelRole, "timeLabel"},
            {UnreadRole, "unread"},
            {MutedRole, "muted"},
            {VerifiedRole, "verified"},
            {SelectedRole, "selected"},
            {PinnedRole, "pinned"},
            {AvatarNameRole, "avatarName"},
            {AvatarIdRole, "avatarId"},
            {AvatarSquareRole, "avatarSquare"},
            {ArchivedRole, "archived"},
            {DividerRole, "divider"},
            {TextRole, "text"}};
}

// The pointer leads into shown_ and holds only until applyRows() replaces that list. Rows that
// stand for no chat, and positions out of range, give null.
const ChatSummary* ChatListModel::rowChat(int row) const {
    if (row < 0 || row >= int(view_.rows.size()) || !shown_) return nullptr;
    const int i = view_.rows[size_t(row)].chat;
    return i >= 0 && i < int(shown_->size()) ? &(*shown_)[size_t(i)] : nullptr;
}

QVariant ChatListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(view_.rows.size())) return {};
    const ChatListRow& row = view_.rows[size_t(index.row())];
    // First the roles that a row can answer without a chat; the chat's own roles follow once the
    // chat is found.
    switch (role) {
        case KindRole:
            return QString::fromLatin1(kindName(row.kind));
        case KeyRole:
            return row.key;
        case DividerRole:
            return row.divider;
        case TextRole:
            switch (row.kind) {
                case ChatListRowKind::empty:
                    return view_.emptyText;
                case ChatListRowKind::archive:
                    return AppStrings::current().chatCount(view_.archivedCount);
                case ChatListRowKind::findSomeone:
                    return uiText(t::findSomeoneText);
                default:
                    return QString();
            }
        default:
            break;
    }
    const ChatSummary* c = rowChat(index.row());
    // For rows such as the archive header the remaining roles have no value.
    if (!c) return {};
    const bool assistant = c->id == kAssistantChatId;
    switch (role) {
        case ChatIdRole:
            return c->id;
        case TitleRole:
            return c->title;
        case HintRole:
            // Hint and preview exclude each other: with a hint, the preview text and its author
            // are empty.
            return hasHint(*c) ? *c->hint : QString();
        case PreviewTextRole:
            return hasHint(*c) ? QString() : c->lastText;
        case PreviewAuthorRole:
            return hasHint(*c) ? QString() : shownAuthor(c->lastAuthor.value_or(QString()));
        case TimeLabelRole:
            // Formatted against the moment of the last rebuild rather than the present one, so
            // that the labels of one view agree with each other.
            return c->lastAt ? formatListTimestamp(c->lastAt->toQDateTime(), shownNow_) : QString();
        case UnreadRole:
            return double(c->unread);
        case MutedRole:
            return c->muted;
        case VerifiedRole:
            return row.verified;
        case SelectedRole:
            return row.selected;
        case PinnedRole:
            return row.pinned;
        case AvatarNameRole:
            // The assistant's avatar has a fixed name and id and does not follow the chat's title.
            return assistant ? QStringLiteral("Orvel") : chatAvatarSource(*c).name;
        case AvatarIdRole:
            return assistant ? kAssistantChatId : chatAvatarSource(*c).id;
        case AvatarSquareRole:
            return !assistant && c->kind == ChatKind::work;
        case ArchivedRole:
            return row.kind == ChatListRowKind::archivedChat;
        default:
            return {};
    }
}

void ChatListModel::setWide(bool wide) {
    if (wide == wide_) return;
    wide_ = wide;
    emit layoutModeChanged();
    // The layout matters to the rows because a selected chat exists only in the wide one.
    rebuild();
}

// Only announces the layout; the rows do not depend on the width, so nothing is rebuilt.
void ChatListModel::setScreenWidth(double width) {
    if (width == screenWidth_) return;
    screenWidth_ = width;
    emit layoutModeChanged();
}

QVariantList ChatListModel::folders() const {
    QVariantList out;
    // The position in this list is the ChatFilter value, and selectFolder() takes the same number
    // back.
    for (int f = 0; f < kChatFilterCount; ++f)
        out << QVariantMap{{QStringLiteral("label"), chatFilterLabel(ChatFilter(f))},
                           {QStringLiteral("count"), view_.folderUnread[size_t(f)]}};
    return out;
}

QVariantList ChatListModel::awaitingAvatars() const {
    QVariantList out;
    // The qualified name is needed: inside the class, awaitingAvatars means this member and hides
    // the free function.
    for (const ChatAvatarSource& a : orvel::chats::awaitingAvatars(in_, view_))
        out << QVariantMap{{QStringLiteral("name"), a.name}, {QStringLiteral("id"), a.id}};
    return out;
}

QString ChatListModel::awaitingSummary() const { return awaitingSummaryOf(in_, view_); }

QVariantMap ChatListModel::texts() const {
    return {
        {QStringLiteral("title"), uiText(t::title)},           {QStringLiteral("newChat"), uiText(t::newChat)},
        {QStringLiteral("askOrvel"), uiText(t::askOrvel)},     {QStringLiteral("search"), uiText(t::search)},
        {QStringLiteral("loadFailed"), uiText(t::loadFailed)}, {QStringLiteral("retry"), uiText(t::retry)},
        {QStringLiteral("setAside"), uiText(t::setAside)},     {QStringLiteral("findSomeone"), uiText(t::findSomeone)},
        {QStringLiteral("archive"), uiText(t::archive)},       {QStringLiteral("cancel"), uiText(t::cancel)},
        {QStringLiteral("delete"), uiText(t::remove)}};
}

void ChatListModel::retranslate() {
    // Labels such as the archive's chat count are looked up in data(), so announcing the whole
    // range makes the view ask for them again. An empty list has no last row to name, hence the
    // test.
    if (!view_.rows.empty()) emit dataChanged(index(0), index(int(view_.rows.size()) - 1));
    emit textsChanged();
    emit viewChanged();
}

void ChatListModel::attached() {
    ProviderContainer& c = *container();
    // Read once on attaching; unlike the values below it has no subscription.
    in_.serverConfigured = c.read(serverConfigProvider).hasServer();
    auto again = [this](const auto&, const auto&) { rebuild(); };
    subscriptions_.push_back(c.listen(chatVisibilityProvider, again));
    subscriptions_.push_back(c.listen(pinnedChatsProvider, again));
    subscriptions_.push_back(c.listen(verifiedContactIdsProvider, again));
    subscriptions_.push_back(c.listen(chatToOpenProvider, again));
    subscriptions_.push_back(c.listen(chatSearchQueryProvider, again));
    subscriptions_.push_back(c.listen(currentChatFolderProvider, again));
    subscriptions_.push_back(c.listen(archiveExpandedProvider, again));
    // The chat list has a listener of its own because it brings new chats and a loading or failed
    // state, while the others only call for a rebuild from what is already held.
    subscriptions_.push_back(c.listen(
        chatListProvider, [this](const auto&, const AsyncValue<std::vector<ChatSummary>>& list) { takeList(list); }));
    // Fills the model with the present state; the subscription above takes care of the later ones.
    takeList(c.read(chatListProvider));
}

void ChatListModel::takeList(const AsyncValue<std::vector<ChatSummary>>& list) {
    // A repository that reopens keeps the last list on screen until its first new one.
    if (list.isLoading() && raw_) return;
    // Reached while loading only if no list is held, so the loading state never replaces chats
    // that are on screen.
    loading_ = list.isLoading();
    failed_ = list.hasError();
    const StoreFailure failure = failed_ ? storeFailureOf(list.error()) : StoreFailure::other;
    failureText_ = failed_ ? storeFailureText(failure) : QString();
    // Moving the store aside is offered for these two failures alone; for others the user is left
    // with the retry.
    setAsideAllowed_ = failed_ && (failure == StoreFailure::damaged || failure == StoreFailure::keyMissing);
    // Each list becomes a new immutable vector, so whoever still holds the previous one keeps it
    // unchanged. A state without a value drops the list, and a later loading state is then shown
    // as such.
    if (const std::vector<ChatSummary>* chats = list.valueOrNull())
        raw_ = std::make_shared<const std::vector<ChatSummary>>(*chats);
    else
        raw_.reset();
    rawChanged_ = true;
    rebuild();
}

// Puts in a ready list without going through the provider. It works with no container attached,
// since readInputs() then leaves everything but the layout as it was; the next state from
// chatListProvider replaces the list.
void ChatListModel::setChats(std::vector<ChatSummary> chats) {
    loading_ = false;
    failed_ = false;
    failureText_.clear();
    raw_ = std::make_shared<const std::vector<ChatSummary>>(std::move(chats));
    rawChanged_ = true;
    rebuild();
}

void ChatListModel::readInputs() {
    in_.wide = wide_;
    if (!container()) return;
    ProviderContainer& c = *container();
    in_.visibility = c.read(chatVisibilityProvider);
    in_.pinned = c.read(pinnedChatsProvider);
    const AsyncValue<QSet<QString>> verified = c.read(verifiedContactIdsProvider);
    // While the verified ids are loading or have failed, no contact counts as verified.
    in_.verifiedIds = verified.valueOrNull() ? *verified.valueOrNull() : QSet<QString>();
    in_.selectedId = wide_ ? c.read(chatToOpenProvider) : std::nullopt;
    // search_ keeps the difference between a closed search (no value) and an open one with no text
    // yet; for matching, both become the empty query.
    search_ = c.read(chatSearchQueryProvider);
    in_.query = normalizedChatQuery(search_.value_or(QString()));
    in_.folder = c.read(currentChatFolderProvider);
    in_.archiveExpanded = c.read(archiveExpandedProvider);
    // The clock is read once per rebuild, so the rows, the labels and the test for a new day share
    // one moment.
    in_.now = c.read(clockProvider)();
}

void ChatListModel::rebuild() {
    readInputs();
    // The display order follows the pins at once, without waiting for the database.
    if (rawChanged_ || in_.pinned != orderedPins_) {
        // A new vector is made rather than the old one reordered: shown_ may still point to the
        // old one, and applyRows() needs it to compare. If neither chats nor pins changed, the
        // vector stays and so do its indexes.
        in_.chats = raw_ ? std::make_shared<const std::vector<ChatSummary>>(orderChatList(*raw_, in_.pinned)) : nullptr;
        orderedPins_ = in_.pinned;
        rawChanged_ = false;
    }
    applyRows(buildChatListView(in_));
    emit viewChanged();
}

void ChatListModel::applyRows(ChatListView next) {
    // Copies, because view_ and shown_ are replaced halfway through while the comparison at the
    // end still needs the old state.
    const std::vector<ChatListRow> oldRows = view_.rows;
    const std::shared_ptr<const std::vector<ChatSummary>> oldChats = shown_;
    // Time labels are formatted against the current date, so on a new day a row can look different
    // although its chat is the same.
    const bool dayChanged = shownNow_.date() != in_.now.date();
    const auto& newRows = next.rows;
    const int n0 = int(oldRows.size()), n1 = int(newRows.size());
    // The keys that agree at the start (p) and at the end (s) are left alone, and only the window
    // between them is signalled. From a, b, c, d to a, c, b, d both are 1, and the window is the
    // two rows in the middle.
    int p = 0;
    while (p < n0 && p < n1 && oldRows[size_t(p)].key == newRows[size_t(p)].key) ++p;
    // Bounded by what the common start left over, so that no row is counted on both sides when
    // keys repeat or one list contains the other.
    int s = 0;
    while (s < n0 - p && s < n1 - p && oldRows[size_t(n0 - 1 - s)].key == newRows[size_t(n1 - 1 - s)].key) ++s;
    const int m0 = n0 - p - s, m1 = n1 - p - s;

    // Has to run between a begin and an end signal whenever rows change, as Qt requires. It moves
    // `next` away, so `newRows` must not be read afterwards; the code below uses view_.rows.
    auto take = [&] {
        view_ = std::move(next);
        shown_ = in_.chats;
        shownNow_ = in_.now;
    };
    auto sameKeys = [&](int oldFrom, int newFrom, int count) {
        for (int k = 0; k < count; ++k)
            if (oldRows[size_t(oldFrom + k)].key != newRows[size_t(newFrom + k)].key) return false;
        return true;
    };
    // One row went from the start of the window to its end: x, a, b became a, b, x. A real move
    // signal lets the view keep its delegates, which a removal and an insertion would not.
    if (m0 == m1 && m0 >= 2 && oldRows[size_t(p)].key == newRows[size_t(p + m0 - 1)].key &&
        sameKeys(p + 1, p, m0 - 1)) {
        // Qt counts the destination before the row is taken out, so the place behind the window is
        // p + m0 and not p + m0 - 1.
        beginMoveRows({}, p, p, {}, p + m0);  // the first row of the window moves to its end
        take();
        endMoveRows();
    } else if (m0 == m1 && m0 >= 2 && oldRows[size_t(p + m0 - 1)].key == newRows[size_t(p)].key &&
               sameKeys(p, p + 1, m0 - 1)) {
        beginMoveRows({}, p + m0 - 1, p + m0 - 1, {}, p);  // the last row of the window moves to its start
        take();
        endMoveRows();
    } else {
        if (m0 > 0) {
            beginRemoveRows({}, p, p + m0 - 1);
            // Between the two steps the model must really hold the shorter list, as rowCount() may
            // be asked then. The rows that remain still index the old shown_, which is replaced
            // only by take().
            view_.rows.erase(view_.rows.begin() + p, view_.rows.begin() + p + m0);
            endRemoveRows();
        }
        if (m1 > 0) {
            beginInsertRows({}, p, p + m1 - 1);
            take();
            endInsertRows();
        } else {
            // Even with nothing to insert, the new view has to be taken over: folder counts, the
            // empty text, the chats and the time may have changed.
            take();
        }
    }

    // Rows that stayed but show something else.
    std::unordered_map<QString, int> oldByKey;
    // Needed only where the window kept its size and its rows may have moved. In a window of
    // another size the rows are freshly inserted, and the view reads those anyway.
    if (m0 == m1 && m0 >= 2)
        for (int k = p; k < p + m0; ++k) oldByKey.emplace(oldRows[size_t(k)].key, k);
    // An old row's index belongs to the old list; looked up in shown_ it could give another chat.
    auto oldChat = [&](const ChatListRow& r) -> const ChatSummary* {
        return oldChats && r.chat >= 0 && r.chat < int(oldChats->size()) ? &(*oldChats)[size_t(r.chat)] : nullptr;
    };
    auto differs = [&](int oldIndex, int newIndex) {
        const ChatListRow& a = oldRows[size_t(oldIndex)];
        const ChatListRow& b = view_.rows[size_t(newIndex)];
        // Rows without a chat take their text from the view as a whole, such as a count, so a
        // comparison of the rows would miss the change; they are announced each time.
        if (b.chat < 0 || dayChanged) return true;
        if (a.divider != b.divider || a.pinned != b.pinned || a.verified != b.verified || a.selected != b.selected)
            return true;
        const ChatSummary* before = oldChat(a);
        return !before || !(*before == (*shown_)[size_t(b.chat)]);
    };
    // Neighbouring changed rows are announced together: if rows 2, 3 and 4 changed, reaching row 5
    // sends one signal for 2 to 4.
    int runStart = -1;
    auto flush = [&](int end) {
        if (runStart >= 0) emit dataChanged(index(runStart), index(end - 1));
        runStart = -1;
    };
    for (int j = 0; j < n1; ++j) {
        // Stays -1 for a row that was just inserted, which needs no change signal and ends a run.
        int oldIndex = -1;
        if (j < p)
            oldIndex = j;
        else if (j >= n1 - s)
            oldIndex = j - n1 + n0;
        else if (auto it = oldByKey.find(view_.rows[size_t(j)].key); it != oldByKey.end())
            oldIndex = it->second;
        const bool changed = oldIndex >= 0 && differs(oldIndex, j);
        if (changed && runStart < 0) runStart = j;
        if (!changed) flush(j);
    }
    // Closes a run that reaches the last row.
    flush(n1);
}

// Searches the whole list, not just the rows on screen, so a chat hidden by folder or search is
// found too. The pointer holds until the next applyRows().
const ChatSummary* ChatListModel::findChat(const QString& chatId) const {
    if (!shown_) return nullptr;
    for (const ChatSummary& c : *shown_)
        if (c.id == chatId) return &c;
    return nullptr;
}

void ChatListModel::selectFolder(int index) {
    // The index comes from outside and is cast to the enum below, so values beyond the last folder
    // are stopped here.
    if (!container() || index < 0 || index >= kChatFilterCount) return;
    container()->notifier(currentChatFolderProvider).setState(ChatFilter(index));
}

void ChatListModel::toggleSearch() {
    if (!container()) return;
    auto& holder = container()->notifier(chatSearchQueryProvider);
    // No value means the search is closed, an empty string that it is open. Closing therefore
    // discards the text typed so far.
    holder.setState(holder.state() ? std::nullopt : std::optional<QString>(QString()));
}

void ChatListModel::setSearchText(const QString& text) {
    if (container()) container()->notifier(chatSearchQueryProvider).setState(text);
}

void ChatListModel::toggleArchive() {
    if (!container()) return;
    auto& holder = container()->notifier(archiveExpandedProvider);
    holder.setState(!holder.state());
}

void ChatListModel::openChat(const QString& chatId) {
    if (container() && !chatId.isEmpty()) openChatById(*container(), wide_, chatId);
}

int ChatListModel::stepChatRow(int row, int step) const {
    const int n = int(view_.rows.size());
    auto isChat = [&](int r) {
        const ChatListRowKind kind = view_.rows[size_t(r)].kind;
        return kind == ChatListRowKind::chat || kind == ChatListRowKind::archivedChat;
    };
    // From outside the list, for example -1 with nothing chosen yet, the answer is the first chat
    // row, whatever the direction.
    if (row < 0 || row >= n) {
        for (int r = 0; r < n; ++r)
            if (isChat(r)) return r;
        return -1;
    }
    // Only the sign of `step` counts, and 0 goes forward. Other kinds of row are passed over: from
    // a chat in row 1, with the archive header in row 2, a step down lands on the archived chat in
    // row 3. There is no wrapping; past the last chat the answer is -1.
    for (int r = row + (step < 0 ? -1 : 1); r >= 0 && r < n; r += step < 0 ? -1 : 1)
        if (isChat(r)) return r;
    return -1;
}

QString ChatListModel::chatIdAt(int row) const {
    const ChatSummary* c = rowChat(row);
    return c ? c->id : QString();
}

void ChatListModel::openAwaiting() {
    // The awaiting entries are indexes into shown_, so both are needed to open the first one.
    if (view_.awaiting.empty() || !shown_) return;
    openChat((*shown_)[size_t(view_.awaiting.front())].id);
}

void ChatListModel::retryOpen() {
    if (!container() || !failed_) return;
    // A password store that stayed locked may ask for its unlock again.
    container()->read(keyringStatusProvider)->tryAgain();
    // Makes the provider build the repository anew. It follows tryAgain() so that this new attempt
    // already profits from it.
    container()->invalidate(chatRepositoryProvider);
}

void ChatListModel::askSetAside(QQuickItem* context) {
    if (!container() || !context || !canSetAside()) return;
    // The model and the item are passed as guarded pointers, since either may be destroyed while
    // the dialog is open. They are parameters, not captures, because the lambda itself is gone
    // after this call.
    spawn(
        [](QPointer<ChatListModel> self, QPointer<QQuickItem> context,
           design::Question question) -> QCoro::Task<> {
            const std::optional<bool> yes = co_await design::askQuestion(context, std::move(question));
            // A dialog closed without an answer counts as no. canSetAside() is asked again because
            // the store may have opened in the meantime, and a working store must not be moved.
            if (!self || !self->container() || !yes.value_or(false) || !self->canSetAside()) co_return;
            try {
                co_await setChatStoreAside(*self->container());
            } catch (const std::exception& e) {
                qCWarning(lcChats) << "the chats file was not moved aside:" << e.what();
                // Checked once more: the move was another wait during which the screen may have
                // closed.
                if (self && context) design::Kit().showSnack(context, uiText(t::setAsideFailed));
            }
        }(QPointer<ChatListModel>(this), QPointer<QQuickItem>(context),
                                      design::Question{.title = uiText(t::setAsideTitle),
                                                       .text = uiText(t::setAsideText),
                                                       .cancelLabel = uiText(t::cancel),
                                                       .confirmLabel = uiText(t::setAsideYes),
                                                       .key = QStringLiteral("set-aside-dialog"),
                                                       .titleKey = QStringLiteral("set-aside-title"),
                                                       .cancelKey = QStringLiteral("set-aside-no"),
                                                       .confirmKey = QStringLiteral("set-aside-yes")}),
        QStringLiteral("chats"));
}

void ChatListModel::newChat() {
    if (container()) pushChatListRoute(*container(), QStringLiteral("/contacts"));
}

void ChatListModel::findSomeone() { newChat(); }

QString ChatListModel::askAssistant() { return container() ? askAssistantFromChatList(*container()) : QString(); }

QVariantMap ChatListModel::swipeActions(const QString& chatId, bool inArchive) const {
    const ChatSummary* chat = findChat(chatId);
    // An unknown chat gives an empty map without either side, not two empty lists.
    if (!chat || !container()) return {};
    const ChatSwipeActions actions =
        chatSwipeActions(*chat, container()->read(pinnedChatsProvider).contains(chatId), inArchive);
    auto list = [](const std::vector<ChatSwipeAction>& side) {
        QVariantList out;
        for (const ChatSwipeAction& a : side)
            out << QVariantMap{{QStringLiteral("id"), a.id},
                               {QStringLiteral("label"), a.label},
                               {QStringLiteral("icon"), a.icon},
                               {QStringLiteral("colorRole"), a.colorRole}};
        return out;
    };
    return {{QStringLiteral("leading"), list(actions.leading)}, {QStringLiteral("trailing"), list(actions.trailing)}};
}

QString ChatListModel::runSwipeAction(const QString& chatId, const QString& actionId) {
    return container() ? runChatSwipeAction(*container(), chatId, actionId) : QString();
}

QVariantList ChatListModel::menuRows(const QString& chatId) const {
    QVariantList out;
    if (!container()) return out;
    for (const ChatMenuRow& r : chatMenuRows(chatId, container()->read(pinnedChatsProvider)))
        out << QVariantMap{{QStringLiteral("key"), r.key},
                           {QStringLiteral("title"), r.title},
                           {QStringLiteral("glyph"), r.glyph},
                           {QStringLiteral("subtitle"), r.subtitle},
                           {QStringLiteral("enabled"), r.key != QLatin1String("orvel-always-first")}};
    // The assistant's single row is marked as not enabled: it only informs.
    return out;
}

QString ChatListModel::runMenuRow(const QString& chatId, const QString& key) {
    return container() ? runChatMenuRow(*container(), chatId, key) : QString();
}

// Joins the long-press rows and the swipe actions into one menu. For an unread chat pinned first
// of two, outside the archive, that gives unpin, pin-down, read, archive and delete.
QVariantList ChatListModel::pointerMenuRows(const QString& chatId, bool inArchive) const {
    QVariantList out = menuRows(chatId);
    const ChatSummary* chat = findChat(chatId);
    if (!chat || !container()) return out;
    QStringList keys;
    // Both sources offer "pin" or "unpin"; the keys already present are noted so that it appears
    // once.
    for (const QVariant& row : out) keys << row.toMap().value(QStringLiteral("key")).toString();
    const ChatSwipeActions actions =
        chatSwipeActions(*chat, container()->read(pinnedChatsProvider).contains(chatId), inArchive);
    for (const auto* side : {&actions.leading, &actions.trailing})
        for (const ChatSwipeAction& a : *side)
            if (!keys.contains(a.id))
                out << QVariantMap{{QStringLiteral("key"), a.id},
                                   {QStringLiteral("title"), a.label},
                                   {QStringLiteral("glyph"), a.icon},
                                   {QStringLiteral("subtitle"), QString()},
                                   {QStringLiteral("enabled"), true}};
    return out;
}

QString ChatListModel::runPointerMenuRow(QQuickItem* context, const QString& chatId, const QString& key) {
    // Goes to the confirmation here, since runSwipeAction() has no branch for "delete" and would
    // do nothing.
    if (key == QLatin1String("delete")) {
        askDelete(context, chatId);
        return {};
    }
    // Sorts the key back to the source it came from; what is not a menu key, such as "read" or
    // "archive", is run as a swipe action.
    const bool menuRow = key == QLatin1String("pin") || key == QLatin1String("unpin") ||
                         key == QLatin1String("pin-up") || key == QLatin1String("pin-down") ||
                         key == QLatin1String("orvel-always-first");
    return menuRow ? runMenuRow(chatId, key) : runSwipeAction(chatId, key);
}

QString ChatListModel::chatTitle(const QString& chatId) const {
    const ChatSummary* chat = findChat(chatId);
    return chat ? chat->title : QString();
}

QString ChatListModel::deleteTitle(const QString& chatId) const { return deleteChatDialogTitle(chatTitle(chatId)); }
QString ChatListModel::deleteText() const { return deleteChatDialogText(); }

void ChatListModel::askDelete(QQuickItem* context, const QString& chatId) {
    if (!container() || !context || chatId == kAssistantChatId) return;
    // The question, with the chat's title in it, is put together before the wait, so it does not
    // depend on the chat still being in the list later. The id goes along as a copy for the same
    // reason.
    spawn(
        [](QPointer<ChatListModel> self, QPointer<QQuickItem> context, design::Question question,
           QString id) -> QCoro::Task<> {
            const std::optional<bool> remove = co_await design::askQuestion(context, std::move(question));
            // Without a clear yes, or once the model or its container is gone, nothing is deleted.
            if (!self || !self->container() || !remove.value_or(false)) co_return;
            try {
                co_await self->container()->notifier(chatVisibilityProvider).deleteChat(std::move(id));
            } catch (const ChatPurgeError& e) {
                qCWarning(lcChats) << e.what();
                // Only a failed purge is shown to the user, and only if the screen is still there;
                // other failures are just logged.
                if (self && context) design::Kit().showSnack(context, uiText(t::purgeFailed));
            } catch (const std::exception& e) {
                qCWarning(lcChats) << "deleted chat not saved:" << e.what();
            }
        }(QPointer<ChatListModel>(this), QPointer<QQuickItem>(context),
                       design::Question{.title = deleteTitle(chatId),
                                        .text = deleteText(),
                                        .cancelLabel = uiText(t::cancel),
                                        .confirmLabel = uiText(t::remove),
                                        .key = QStringLiteral("delete-chat-dialog"),
                                        .titleKey = QStringLiteral("delete-title"),
                                        .cancelKey = QStringLiteral("delete-no"),
                                        .confirmKey = QStringLiteral("delete-yes")},
                       chatId),
        QStringLiteral("chats"));
}

void ChatListModel::bindRefresh(design::RefreshModel* refresh) {
    if (!refresh) return;
    // The handler is stored in the refresh model and may outlive this one, so it holds a guarded
    // pointer; with the model gone, a pull ends at once.
    QPointer<ChatListModel> self(this);
    refresh->setHandler([self]() -> QCoro::Task<> {
        if (!self || !self->container()) co_return;
        co_await flushForRefresh(self->container());
    });
}

}  // namespace orvel::chats
