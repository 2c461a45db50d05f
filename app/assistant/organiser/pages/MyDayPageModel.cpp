/*
 * Connects a page to the shared store and carries its changes there. attached() has to run first,
 * since store_ is null until then and the other methods check for that. Typed values are tried on
 * a copy before the same change goes to the store in a coroutine. The outcome comes back through
 * the store's signals to refresh(), which rebuilds the page and emits changed.
 */
#include "assistant/organiser/pages/MyDayPageModel.h"

#include <algorithm>

#include "assistant/organiser/MyDayErrors.h"
#include "assistant/organiser/pages/OrganiserTexts.h"
#include "core/async/Spawn.h"
#include "core/providers/ProviderContainer.h"
#include "core/text/AppStrings.h"

namespace orvel::organiser {

namespace {

// The parameters are taken by value so that they live in the coroutine while it waits. The shared
// pointer keeps the store alive, and the QPointer turns null if the page is destroyed meanwhile,
// in which case no notice is sent.
QCoro::Task<> applyChange(QPointer<MyDayPageModel> page, std::shared_ptr<MyDayStore> store, MyDayStore::Change change) {
    try {
        co_await store->change(std::move(change));
    } catch (...) {
        const QString text = myDayErrorText(std::current_exception());
        if (page) emit page->notice(text);
    }
}

}  // namespace

MyDayPageModel::~MyDayPageModel() = default;

void MyDayPageModel::attached() {
    store_ = container()->read(myDayStoreProvider);
    // The signals are connected before loading starts, so none is missed.
    connect(store_.get(), &MyDayStore::statusChanged, this, [this] {
        emit statusChanged();
        refresh();
    });
    connect(store_.get(), &MyDayStore::documentChanged, this, &MyDayPageModel::refresh);
    store_->startLoad();
    // The store may have been loaded earlier and then have nothing to signal, so the page brings
    // itself up to date once here.
    emit statusChanged();
    refresh();
}

QString MyDayPageModel::status() const {
    if (!store_) return QStringLiteral("loading");
    switch (store_->status()) {
        case MyDayStore::Status::Loaded:
            return QStringLiteral("shown");
        case MyDayStore::Status::Failed:
            return QStringLiteral("failed");
        default:
            return QStringLiteral("loading");
    }
}

QVariantMap MyDayPageModel::hostTexts() const {
    return {{QStringLiteral("myDay"), uiText(texts::myDay)},
            {QStringLiteral("back"), uiText(texts::back)},
            {QStringLiteral("failedHeading"), uiText(texts::loadFailedHeading)},
            {QStringLiteral("failedBody"), uiText(texts::loadFailedBody)},
            {QStringLiteral("retry"), uiText(texts::retry)},
            {QStringLiteral("cancel"), uiText(texts::cancel)},
            {QStringLiteral("save"), uiText(texts::save)}};
}

QDateTime MyDayPageModel::now() const { return store_ ? store_->now() : QDateTime::currentDateTime(); }

void MyDayPageModel::retry() {
    if (store_) store_->startLoad();
}

void MyDayPageModel::changeMyDay(MyDayStore::Change change) {
    if (!store_) return;
    spawn(applyChange(this, store_, std::move(change)), QStringLiteral("organiser"));
}

QString MyDayPageModel::changeMyDayChecked(MyDayStore::Change change) {
    if (!store_ || !store_->document()) return {};
    // The change runs on a copy first so that a refusal is known at once and leaves the real
    // document alone. It then runs again through the store, so it must give the same kind of
    // result when called twice.
    MyDayDocument trial = *store_->document();
    try {
        change(trial, store_->now());
    } catch (const MyDayArgumentError& e) {
        return refusalSentence(e.message());
    } catch (...) {
        // Other failures are the store's to report.
    }
    changeMyDay(std::move(change));
    return {};
}

// Fields of blanks count as empty, and so does an empty list. Callers rely on the latter before
// they read the first field.
bool MyDayPageModel::nothingTyped(const QStringList& fields) {
    return std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.trimmed().isEmpty(); });
}

void MyDayPageModel::refresh() {
    if (document()) rebuild();
    // Emitted even without a document, because the fixed texts also depend on this signal when the
    // language changes.
    emit changed();
}

}  // namespace orvel::organiser
