#include "assistant/organiser/pages/MyDayPageModel.h"

#include "core/navigation/Navigator.h"

#include <QQmlEngine>

#include "assistant/organiser/MyDayErrors.h"
#include "assistant/organiser/OrganiserLog.h"
#include "assistant/organiser/pages/OrganiserTexts.h"
#include "core/async/Spawn.h"
#include "core/providers/ProviderScope.h"
#include "core/locale/LanguageChanges.h"
#include "core/text/AppStrings.h"

namespace orvel::organiser {

namespace {

QCoro::Task<> applyChange(QPointer<MyDayPageModel> page, std::shared_ptr<MyDayStore> store, MyDayStore::Change change) {
    try {
        co_await store->change(std::move(change));
    } catch (...) {
        const QString text = myDayErrorText(std::current_exception());
        if (page) emit page->notice(text);
    }
}

}  // namespace

MyDayPageModel::MyDayPageModel(QObject* parent) : QObject(parent) {}
MyDayPageModel::~MyDayPageModel() = default;

void MyDayPageModel::attach(ProviderContainer& container) {
    if (container_) return;
    container_ = &container;
    store_ = container.read(myDayStoreProvider);
    connect(store_.get(), &MyDayStore::statusChanged, this, [this] {
        emit statusChanged();
        refresh();
    });
    connect(store_.get(), &MyDayStore::documentChanged, this, &MyDayPageModel::refresh);
    store_->startLoad();
    emit statusChanged();
    refresh();
}

void MyDayPageModel::componentComplete() {
    connect(&LanguageChanges::instance(), &LanguageChanges::changed, this, &MyDayPageModel::refresh);
    if (container_) return;
    if (ProviderScope* scope = ProviderScope::of(this))
        attach(scope->container());
    else
        qCWarning(lcOrganiser) << metaObject()->className() << "has no provider scope above it";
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

void MyDayPageModel::pushRoute(const QString& location) const {
    if (!container_) return;
    if (std::shared_ptr<Navigator> navigator = container_->read(navigatorProvider)) navigator->pushLocation(location);
}

void MyDayPageModel::changeMyDay(MyDayStore::Change change) {
    if (!store_) return;
    spawn(applyChange(this, store_, std::move(change)), QStringLiteral("organiser"));
}

void MyDayPageModel::refresh() {
    if (document()) rebuild();
    emit changed();
}

}  // namespace orvel::organiser
