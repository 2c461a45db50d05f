/*
 * Holds the loaded posts of the feed and carries out what the user does with them. The public
 * methods check that there is something to do, then spawn a coroutine of FeedListSteps. After its
 * request, that coroutine touches the model only if the QPointer still finds it. Every change to
 * posts_ is followed by the changed signal, whose first handler brings the rows of postsModel_ up
 * to date. Nothing can be requested before attached() has set api_.
 */
#include "social/feed/FeedListModel.h"

#include <QPointer>

#include "account/session/ProfileProviders.h"
#include "chats/conversation/ChatContacts.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/providers/Providers.h"
#include "core/text/AppStrings.h"
#include "core/text/Formatters.h"
#include "data/net/ApiException.h"
#include "design/kit/forms/RefreshModel.h"
#include "social/feed/FeedApi.h"
#include "social/feed/FeedNames.h"
#include "social/feed/FeedProviders.h"
#include "social/feed/FeedTexts.h"

namespace orvel::social {

using data::apiErrorText;
using data::ApiException;

namespace {
const QString kFeedSpawnTag = QStringLiteral("social.feed");

// One id per post, repeats included; FeedNames::resolve drops the duplicates.
QStringList authorsOf(const std::vector<FeedPost>& posts) {
    QStringList ids;
    for (const FeedPost& p : posts) ids.append(p.authorId);
    return ids;
}
}  // namespace

// The steps are static and take their arguments by value, so each coroutine frame owns what it
// needs while it waits. The model may be destroyed meanwhile, so self has to be checked again
// after each co_await before it is used.
struct FeedListSteps {
    static QCoro::Task<> load(QPointer<FeedListModel> self, std::shared_ptr<FeedApi> api,
                              std::shared_ptr<FeedNames> names, bool more, std::optional<qint64> before,
                              quint64 generation) {
        std::optional<FeedPage> page;
        // The failure is kept rather than handled in the catch, so that success and failure both
        // pass the checks on self and generation below.
        std::exception_ptr failure;
        try {
            page = co_await api->fetchFeedPosts(before);
            // Names are resolved before the page is applied, so the cards appear with their
            // authors. A failed name request is caught inside resolve and does not fail the page.
            co_await FeedNames::resolve(names, api, authorsOf(page->posts));
        } catch (const ApiException&) {
            failure = std::current_exception();
        } catch (const FeedFormatError&) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        // Has to come before the generation check: a "more" overtaken by a reload would otherwise
        // leave the flag set, and loadFeedPage would refuse each later one.
        if (more) self->moreRunning_ = false;
        // If "more" starts under generation 1 and a reload raises it to 2, the page of "more" is
        // dropped and posts_ and nextBefore_ stay untouched. The signal is then needed only to end
        // loadingMore.
        if (generation != self->generation_) {  // a reload came after this load started
            if (more) emit self->changed();
            co_return;
        }
        self->loading_ = false;
        // A failure leaves posts_ and nextBefore_ as they were, but while failed_ is set the rows
        // of postsModel_ are empty.
        if (failure) {
            self->failed_ = true;
            self->failureText_ = self->errorText(failure);
        } else {
            // A reload clears the old posts only once its own page is here, so they stay on screen
            // while it runs. "More" appends to them.
            if (!more) self->posts_.clear();
            for (FeedPost& p : page->posts) self->posts_.push_back(std::move(p));
            // A page without nextBefore is the last one: hasMore turns false and loadFeedPage
            // refuses further "more" calls.
            self->nextBefore_ = page->nextBefore;
            self->failed_ = false;
        }
        emit self->changed();
    }

    // Confirms a like that toggleLike has already shown. The argument before is the post as it was
    // ahead of the tap and serves the undo; on success nothing is left to do.
    static QCoro::Task<> like(QPointer<FeedListModel> self, std::shared_ptr<FeedApi> api, FeedPost before, bool liked,
                              quint64 generation) {
        try {
            co_await api->setPostLike(before.id, liked);
        } catch (const ApiException& e) {
            if (!self) co_return;
            // Undone only on the list it was made on; a reload already shows the service's state.
            if (generation == self->generation_)
                if (FeedPost* p = self->find(before.id)) {
                    *p = copyFeedPost(*p, before.likes, before.liked);
                    emit self->changed();
                }
            // The notice is given even when a reload has made the undo needless, since the user's
            // tap still had no effect.
            emit self->notice(apiErrorText(e, currentLocaleName()));
        }
    }

    // Unlike a like, a deletion is not shown ahead: the post stays in the list until the service
    // has confirmed.
    static QCoro::Task<> remove(QPointer<FeedListModel> self, std::shared_ptr<FeedApi> api, QString postId) {
        try {
            co_await api->deletePost(postId);
        } catch (const ApiException& e) {
            if (self) emit self->notice(apiErrorText(e, currentLocaleName()));
            co_return;
        }
        if (!self) co_return;
        // Searched by id again, because the list may have been reloaded during the wait; if the
        // post is gone already, nothing is erased.
        std::erase_if(self->posts_, [&](const FeedPost& p) { return p.id == postId; });
        emit self->changed();
    }

    static QCoro::Task<> follow(QPointer<FeedListModel> self, std::shared_ptr<FeedApi> api,
                                std::shared_ptr<FeedNames> names, QString userId, QString name) {
        try {
            co_await api->followUser(userId);
        } catch (const ApiException& e) {
            if (self) emit self->notice(apiErrorText(e, currentLocaleName()));
            co_return;
        }
        // Stored ahead of the reload below, so that resolve need not ask the service for this
        // name. An empty name is left out, because an empty entry would count as resolved and the
        // service would not be asked.
        if (!name.isEmpty()) names->insert(userId, name);
        if (!self) co_return;
        emit self->notice(uiText(feed_texts::youFollow) + (name.isEmpty() ? uiText(feed_texts::someone) : name));
        co_await self->loadFeedPage(false);
    }
};

FeedListModel::FeedListModel(QObject* parent) : ScopedViewModel(parent) {
    // Qt calls slots in the order they were connected, so connecting here, in the constructor,
    // means postsModel_ is in step before later listeners run. While loading or failed it gets no
    // rows, even if posts_ still holds some.
    connect(this, &FeedListModel::changed, this,
            [this] { postsModel_.sync(loading_ || failed_ ? QVariantList{} : posts()); });
}
FeedListModel::~FeedListModel() = default;

void FeedListModel::attached() {
    ProviderContainer* c = container();
    api_ = c->read(feedApiProvider);
    contacts_ = c->listen(
        chats::chatContactsProvider, [](const auto&, const auto&) {}, false);
    // Both sources read the container when called, so each resolve sees the contacts and own name
    // of that moment. Contacts without a value yet count as an empty list. The container is
    // captured as a plain pointer and has to outlive these functions.
    names_ = std::make_shared<FeedNames>(FeedNames::Sources{
        [c] {
            const AsyncValue<std::vector<chats::Contact>> contacts = c->read(chats::chatContactsProvider);
            const std::vector<chats::Contact>* list = contacts.valueOrNull();
            return list ? QList<chats::Contact>(list->begin(), list->end()) : QList<chats::Contact>{};
        },
        [c] {
            const account::SelfSummary self = c->read(account::selfSummaryProvider);
            return std::pair{self.id, self.name};
        }});
    // The own name and id can be read from now on, so bindings are told before the first page is
    // requested.
    emit changed();
    if (api_) spawn(loadFeedPage(false), kFeedSpawnTag);
}

QCoro::Task<> FeedListModel::loadFeedPage(bool more) {
    if (!api_) co_return;
    // nextBefore_ is unset until a first page has arrived, so "more" can neither run ahead of it
    // nor go past the last page.
    if (more && (moreRunning_ || !nextBefore_)) co_return;
    if (more) {
        moreRunning_ = true;
        emit changed();
    } else {
        // Only a reload raises the number. A "more" runs under the current one, so a later reload
        // makes it stale.
        ++generation_;
    }
    const std::optional<qint64> before = more ? nextBefore_ : std::nullopt;
    co_await FeedListSteps::load(QPointer<FeedListModel>(this), api_, names_, more, before, generation_);
}

void FeedListModel::reload() { spawn(loadFeedPage(false), kFeedSpawnTag); }
void FeedListModel::loadMore() { spawn(loadFeedPage(true), kFeedSpawnTag); }

// The pointer leads into posts_ and holds only until the vector next changes, so it must not be
// kept across a co_await. Null means the post is not in the list.
FeedPost* FeedListModel::find(const QString& postId) {
    for (FeedPost& p : posts_)
        if (p.id == postId) return &p;
    return nullptr;
}

void FeedListModel::toggleLike(const QString& postId) {
    FeedPost* p = find(postId);
    if (!p || !api_) return;
    // A copy, not a reference, since the entry is overwritten next. A post with 4 likes, not
    // liked, shows 5 and liked at once; if the request fails, the like step puts back 4 and not
    // liked.
    const FeedPost before = *p;
    const bool liked = !before.liked;
    *p = copyFeedPost(before, before.likes + (liked ? 1 : -1), liked);
    emit changed();
    spawn(FeedListSteps::like(QPointer<FeedListModel>(this), api_, before, liked, generation_), kFeedSpawnTag);
}

void FeedListModel::removePost(const QString& postId) {
    if (!find(postId) || !api_) return;
    spawn(FeedListSteps::remove(QPointer<FeedListModel>(this), api_, postId), kFeedSpawnTag);
}

int FeedListModel::commentCount(const QString& postId) const {
    for (const FeedPost& p : posts_)
        if (p.id == postId) return p.comments;
    return -1;
}

void FeedListModel::setCommentCount(const QString& postId, int count) {
    FeedPost* p = find(postId);
    // A negative count is ignored, so the -1 that commentCount gives for an unknown post can be
    // passed in without effect. An equal count returns early to spare the listeners a needless
    // update.
    if (!p || count < 0 || p->comments == count) return;
    *p = copyFeedPost(*p, std::nullopt, std::nullopt, count);
    emit changed();
}

void FeedListModel::follow(const QVariantMap& person) {
    const QString userId = person.value(QStringLiteral("userId")).toString();
    // A person without a user id is ignored. A blank name is trimmed to empty, and the notice then
    // uses the general word for someone.
    if (!api_ || userId.isEmpty()) return;
    spawn(FeedListSteps::follow(QPointer<FeedListModel>(this), api_, names_, userId,
                                person.value(QStringLiteral("name")).toString().trimmed()),
          kFeedSpawnTag);
}

// The new post is not inserted here; it can appear only with the page that the reload brings.
void FeedListModel::published() {
    emit notice(uiText(feed_texts::posted));
    reload();
}

void FeedListModel::bindRefresh(design::RefreshModel* refresh) {
    if (!refresh) return;
    QPointer<FeedListModel> self(this);
    // The handler's task ends with the load, so whoever awaits it knows when the reload is done.
    // Captures live in the lambda object and not in the coroutine frame, so self is read only
    // before the wait.
    refresh->setHandler([self]() -> QCoro::Task<> {
        if (self) co_await self->loadFeedPage(false);
    });
}

// Rethrows to sort the failure by type: service errors get one text, anything else the text for
// unreadable replies. The pointer must not be null; load calls this only when it caught something.
QString FeedListModel::errorText(const std::exception_ptr& error) const {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException&) {
        return uiText(feed_texts::loadFailed);
    } catch (...) {
        return uiText(feed_texts::unreadable);
    }
}

QString FeedListModel::selfName() const {
    return container() ? container()->read(account::selfSummaryProvider).name : QString();
}

QString FeedListModel::selfId() const {
    return container() ? container()->read(account::selfSummaryProvider).id : QString();
}

QVariantList FeedListModel::posts() const {
    QVariantList out;
    // The clock is read once for the whole list, so every row's day header is measured from the
    // same moment.
    const QDateTime now = container() ? container()->read(clockProvider)() : QDateTime::currentDateTime();
    // While the own id is unknown it is empty, and the check below then marks no post as own.
    const QString self = selfId();
    for (const FeedPost& p : posts_) {
        const QDateTime at = p.createdAt.toLocalTime();
        out.append(
            QVariantMap{{QStringLiteral("postId"), p.id},
                        {QStringLiteral("authorId"), p.authorId},
                        {QStringLiteral("author"), names_ ? names_->displayName(p.authorId) : QString()},
                        {QStringLiteral("time"), formatDayHeader(at, now) + QStringLiteral(", ") + formatClockTime(at)},
                        {QStringLiteral("text"), p.text},
                        {QStringLiteral("media"), p.media},
                        {QStringLiteral("likes"), p.likes},
                        {QStringLiteral("liked"), p.liked},
                        {QStringLiteral("comments"), p.comments},
                        {QStringLiteral("own"), !self.isEmpty() && p.authorId == self}});
    }
    return out;
}

// Looked up anew on each call, so the changed signal from retranslate is enough to show the texts
// in the new language.
QVariantMap FeedListModel::texts() const {
    namespace t = feed_texts;
    return {{QStringLiteral("title"), uiText(t::title)},
            {QStringLiteral("whatsNew"), uiText(t::whatsNew)},
            {QStringLiteral("followByPhone"), uiText(t::followByPhone)},
            {QStringLiteral("empty"), uiText(t::empty)},
            {QStringLiteral("caughtUp"), uiText(t::caughtUp)},
            {QStringLiteral("showMore"), uiText(t::showMore)},
            {QStringLiteral("deletePost"), uiText(t::deletePost)},
            {QStringLiteral("comments"), uiText(t::comments)}};
}

}  // namespace orvel::social
