/*
 * Backs the feed tab: it follows the feed client provider to tell the live feed from the sample
 * face, and builds the sample content as lists and maps for QML. The chosen segment and the sample
 * likes are kept in memory only. A change to either emits the shared `changed` signal, after which
 * QML reads the getters again and receives newly built values. The sample face's pull to refresh
 * runs a coroutine that does nothing but wait on a timer.
 */
#include "social/feed/FeedTabModel.h"

#include <QCoroFuture>
#include <QPromise>

#include "core/async/Clock.h"
#include "core/providers/AppProviders.h"
#include "core/text/AppStrings.h"
#include "social/feed/FeedProviders.h"
#include "social/feed/FeedTexts.h"

namespace orvel::social {

namespace {

// Pointers to literals let the array be constexpr. The texts are UTF-16 and `glyph` is a narrow
// string, hence the two kinds of conversion in `samplePosts`.
struct SamplePost {
    const char16_t* author;
    const char16_t* handle;
    bool business;
    const char16_t* time;
    int likes;
    const char16_t* text;
    const char16_t* action;
    const char* glyph;
};

// The sample data is Russian in both languages.
constexpr SamplePost kSamplePosts[] = {
    {u"Алина, маникюр", u"alina", true, u"2 часа назад", 24,
     u"Освободилось окно на завтра в 15:00 — скидка 10 % тому, кто запишется первым", u"Записаться", "heart"},
    {u"Сергей", u"sergey", false, u"вчера", 9, u"Первый снег на даче. Сбор в субботу в силе!", u"Ответить", "globe"},
};

constexpr std::pair<const char16_t*, const char16_t*> kSampleStories[] = {
    {u"Маша", u"masha"}, {u"Дима", u"dima"}, {u"Оля", u"olya"}, {u"Фасоль", u"fasol"}};

// Completes when the timer fires. The callback shares ownership of the promise.
QCoro::Task<> waitOn(TimerFactory* timers, qint64 ms) {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    // The handle needs a name so that it lives in the coroutine frame until `done` finishes; a
    // temporary would be destroyed before the wait began.
    const std::unique_ptr<TimerHandle> timer = timers->singleShot(ms, [promise] { promise->finish(); });
    co_await done;
}

}  // namespace

void FeedTabModel::attached() {
    ProviderContainer* c = container();
    live_ = c->read(feedApiProvider) != nullptr;
    apiWatch_.emplace(c->listen(feedApiProvider, [this](const auto&, const std::shared_ptr<FeedApi>& api) {
        const bool live = api != nullptr;
        // Only a switch between having a client and having none counts. One client replacing
        // another keeps `live_` true and emits nothing.
        if (live == live_) return;
        live_ = live;
        emit liveChanged();
    }));
    emit liveChanged();
}

QVariantList FeedTabModel::segments() const {
    return {QVariantMap{{QStringLiteral("label"), uiText(feed_texts::following)}},
            QVariantMap{{QStringLiteral("label"), uiText(feed_texts::forYou)}},
            QVariantMap{{QStringLiteral("label"), uiText(feed_texts::nearby)}}};
}

QVariantList FeedTabModel::samplePosts() const {
    QVariantList out;
    int index = 0;
    for (const SamplePost& p : kSamplePosts) {
        // The like is added on reading and the constant data stays untouched: 24 likes show as 25
        // once index 0 is in the set.
        const bool liked = likedSamples_.contains(index);
        out.append(QVariantMap{{QStringLiteral("author"), QString::fromUtf16(p.author)},
                               {QStringLiteral("handle"), QString::fromUtf16(p.handle)},
                               {QStringLiteral("business"), p.business},
                               {QStringLiteral("time"), QString::fromUtf16(p.time)},
                               {QStringLiteral("likes"), p.likes + (liked ? 1 : 0)},
                               {QStringLiteral("liked"), liked},
                               {QStringLiteral("likeLabel"), uiText(liked ? feed_texts::unlike : feed_texts::like)},
                               {QStringLiteral("text"), QString::fromUtf16(p.text)},
                               {QStringLiteral("action"), QString::fromUtf16(p.action)},
                               {QStringLiteral("glyph"), QString::fromLatin1(p.glyph)}});
        ++index;
    }
    return out;
}

QVariantList FeedTabModel::stories() const {
    QVariantList out;
    for (const auto& [name, handle] : kSampleStories)
        out.append(QVariantMap{{QStringLiteral("name"), QString::fromUtf16(name)},
                               {QStringLiteral("handle"), QString::fromUtf16(handle)},
                               {QStringLiteral("label"), uiText(feed_texts::storyPrefix) + QString::fromUtf16(name)}});
    return out;
}

// The texts are looked up again on every read, so the `changed` emitted by `retranslate` is enough
// to bring QML up to date.
QVariantMap FeedTabModel::texts() const {
    namespace t = feed_texts;
    return {{QStringLiteral("title"), uiText(t::title)},
            {QStringLiteral("search"), uiText(t::search)},
            {QStringLiteral("stories"), uiText(t::stories)},
            {QStringLiteral("you"), uiText(t::you)},
            {QStringLiteral("ownStory"), uiText(t::storyPrefix) + uiText(t::you)},
            {QStringLiteral("caughtUp"), uiText(t::caughtUp)},
            {QStringLiteral("caughtUpMore"), uiText(t::caughtUpMore)},
            {QStringLiteral("recommendations"), uiText(t::recommendations)},
            {QStringLiteral("location"), uiText(t::location)}};
}

void FeedTabModel::selectSegment(int index) {
    // The upper bound matches the three entries of `segments`, whose order defines the index. A
    // fourth segment needs a new bound here too.
    if (index < 0 || index > 2 || index == segment_) return;
    segment_ = index;
    emit changed();
}

void FeedTabModel::toggleSampleLike(int index) {
    if (index < 0 || index >= int(std::size(kSamplePosts))) return;
    // `remove` tells whether the index was in the set, so a liked post is unliked by that call
    // alone and any other gets inserted.
    if (!likedSamples_.remove(index)) likedSamples_.insert(index);
    emit changed();
}

void FeedTabModel::bindSampleRefresh(design::RefreshModel* refresh) {
    if (!refresh) return;
    // Without a container the system timers serve instead. The handler captures this raw pointer
    // and not the model, so it may run after the model is gone, but the timers must outlive it.
    TimerFactory* timers = container() ? container()->read(timersProvider) : &systemTimers();
    // Changes nothing: the sample face has nothing to load.
    refresh->setHandler([timers]() { return waitOn(timers, kSampleRefreshMs); });
}

}  // namespace orvel::social
