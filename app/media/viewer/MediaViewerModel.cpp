/*
 * Runs a full-screen gallery of attachments. openMediaViewer builds the model and a QML component,
 * pushes them as an overlay route and then hands ownership of both to that route. Page models are
 * made on demand per index and share downloads keyed by attachment id, so two pages with the same
 * file use one download. The bar actions work on the current item's download through a snapshot
 * from context(). Closing ends in finishClosing, whether it begins with closeMediaViewer or with
 * the route's finished signal, and closed_ lets it take effect once.
 */
#include "media/viewer/MediaViewerModel.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include "chats/conversation/AttachmentSource.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderContainer.h"
#include "core/text/Formatters.h"
#include "design/motion/NavigatorScope.h"
#include "design/motion/PageRoute.h"
#include "design/motion/PageStack.h"
#include "design/theme/OrvelTheme.h"
#include "media/MediaLog.h"
#include "media/MediaTexts.h"
#include "media/api/MediaProviders.h"
#include "media/cache/MediaBytesCache.h"
#include "media/cache/OwnFiles.h"
#include "media/download/AttachmentDownloadState.h"
#include "media/download/ViewerActions.h"
#include "media/viewer/ViewerPageModel.h"

namespace orvel::media {
namespace {
constexpr char kViewerRouteName[] = "media-viewer";
}  // namespace

MediaViewerModel::MediaViewerModel(Gallery gallery, Services services, QObject* parent)
    : QObject(parent), items_(std::move(gallery.items)), services_(std::move(services)) {
    // An empty gallery gets one blank item, so the accessors can index items_ without a check. It
    // also keeps the clamp below valid: with no items its upper bound would be -1, below the lower
    // bound 0.
    if (items_.empty()) items_.push_back(ViewerItem{});
    Q_ASSERT(services_.now);
    index_ = std::clamp(gallery.index, 0, count() - 1);
}

// When the route deletes the model as its child, route_ already reads null, because a QPointer
// clears before a QObject deletes its children. The call then goes straight to finishClosing.
MediaViewerModel::~MediaViewerModel() { closeMediaViewer(); }

QString MediaViewerModel::title() const {
    const ViewerItem& item = items_[static_cast<size_t>(index_)];
    return item.authorLabel.isEmpty() ? item.attachment.name : item.authorLabel;
}

QString MediaViewerModel::subtitle() const {
    const ViewerItem& item = items_[static_cast<size_t>(index_)];
    // The blank item and the lone fallback page of attachmentGallery carry no time, so their line
    // stays empty.
    if (!item.sentAt) return {};
    return formatDayHeader(*item.sentAt, services_.now()) + QStringLiteral(", ") + formatClockTime(*item.sentAt);
}

QString MediaViewerModel::counter() const {
    // A lone page needs no counter. Otherwise the zero-based index is shifted by one: index_ 2 of
    // 5 items reads "3 of 5".
    if (count() < 2) return {};
    return QString::number(index_ + 1) + ruEn(" из ", " of ") + QString::number(count());
}

QString MediaViewerModel::caption() const { return items_[static_cast<size_t>(index_)].caption; }

QVariantMap MediaViewerModel::texts() const {
    return {{QStringLiteral("close"), ruEn("Закрыть", "Close")},
            {QStringLiteral("save"), ruEn("Сохранить", "Save")},
            {QStringLiteral("forward"), ruEn("Переслать", "Forward")},
            {QStringLiteral("open"), ruEn("Открыть в…", "Open in…")},
            {QStringLiteral("previous"), ruEn("Предыдущее", "Previous")},
            {QStringLiteral("next"), ruEn("Следующее", "Next")}};
}

std::shared_ptr<AttachmentDownloadState> MediaViewerModel::downloadStateFor(const ViewerItem& item) {
    auto it = downloads_.constFind(item.attachment.id);
    if (it != downloads_.constEnd()) return *it;
    auto state = std::make_shared<AttachmentDownloadState>(item.attachment, services_.api, services_.cache);
    // Local copies are tried before the network: the cache first, then the user's own files, which
    // are read only if the cache did not bring the state to done.
    if (services_.cache) state->adoptCached(services_.cache->lookup(item.attachment.id));
    if (services_.ownFiles && state->phase() != LoadPhase::done)
        state->adoptCached(services_.ownFiles->read(item.attachment.id));
    downloads_.insert(item.attachment.id, state);
    // The start is queued so that the caller can first build its page and connect to the state's
    // changes. The weak pointer keeps the queued call from prolonging the state's life, and Qt
    // drops the call if this model is destroyed first.
    std::weak_ptr<AttachmentDownloadState> weak = state;
    QMetaObject::invokeMethod(
        this,
        [weak] {
            if (auto s = weak.lock()) s->start();
        },
        Qt::QueuedConnection);
    return state;
}

// Returns null for an index out of range and after closing, so no new download can begin then.
// Page models are children of this object, which keeps the raw pointers in pages_ valid for its
// lifetime and keeps the QML engine from taking ownership of the result.
ViewerPageModel* MediaViewerModel::page(int index) {
    if (index < 0 || index >= count() || closed_) return nullptr;
    if (ViewerPageModel* existing = pages_.value(index)) return existing;
    const ViewerItem& item = items_[static_cast<size_t>(index)];
    auto* model = new ViewerPageModel(item, downloadStateFor(item), services_.themeKind, this);
    pages_.insert(index, model);
    return model;
}

// Leaves index_ alone, since only setCurrent moves it. At index 0 a delta of -1 gives target -1
// and nothing is emitted.
void MediaViewerModel::stepViewer(int delta) {
    const int target = index_ + delta;
    if (target < 0 || target >= count()) return;
    emit stepTo(target);
}

void MediaViewerModel::setCurrent(int index) {
    // A repeated report of the current page stops here and so keeps its zoom; a real page change
    // resets it.
    if (index < 0 || index >= count() || index == index_) return;
    index_ = index;
    zoomed_ = false;
    emit changed();
}

void MediaViewerModel::toggleChrome() {
    chromeVisible_ = !chromeVisible_;
    emit changed();
}

void MediaViewerModel::setZoomed(bool zoomed) {
    if (zoomed == zoomed_) return;
    zoomed_ = zoomed;
    emit changed();
}

void MediaViewerModel::setRoute(design::PageRoute* route) {
    route_ = route;
    // Covers a route that ends without closeMediaViewer having been called.
    if (route) connect(route, &design::PageRoute::finished, this, &MediaViewerModel::finishClosing);
}

void MediaViewerModel::closeMediaViewer() {
    if (closed_) return;
    // A route still on the stack must agree to go first; if it refuses, the viewer stays open with
    // its downloads running. With no route, or one already popped, cleanup follows at once.
    if (route_ && !route_->popped() && !route_->dismiss()) return;
    finishClosing();
}

void MediaViewerModel::finishClosing() {
    if (closed_) return;
    // Set before the cleanup, so that anything reacting to the cancelled downloads or to closing()
    // finds the viewer closed and cannot enter this twice.
    closed_ = true;
    for (const auto& state : std::as_const(downloads_)) {
        // Page models hold shared pointers to these states too, so clearing the map alone would
        // not stop the transfers.
        state->cancel();
        state->dispose();
    }
    downloads_.clear();
    emit closing();
}

struct MediaViewerModel::Context {
    ViewerContext viewer;
    ProviderContainer* container = nullptr;
};

MediaViewerModel::Context MediaViewerModel::context() const {
    Context c;
    const ViewerItem& item = items_[static_cast<size_t>(index_)];
    // Null until page() or downloadStateFor() has run for the current item; the actions below then
    // do nothing.
    c.viewer.download = downloads_.value(item.attachment.id);
    c.viewer.viewer = viewer_;
    // An action can finish after the viewer is gone. The guarded pointer and closed_ drop its
    // message in that case. The cast is needed because context() is const while signals are not.
    QPointer<const MediaViewerModel> self(this);
    c.viewer.showViewerSnack = [self](const QString& text) {
        if (self && !self->closed_) emit const_cast<MediaViewerModel*>(self.data())->snack(text);
    };
    c.viewer.chatId = item.chatId;
    c.container = services_.container;
    return c;
}

void MediaViewerModel::save() {
    Context c = context();
    if (!c.viewer.download || !c.container) return;
    spawn(saveFromViewer(c.viewer, c.container->read(chats::attachmentSourceProvider)), QStringLiteral("viewer save"));
}

void MediaViewerModel::forward() {
    Context c = context();
    if (!c.viewer.download || !c.container) return;
    spawn(forwardFromViewer(c.viewer, *c.container), QStringLiteral("viewer forward"));
}

void MediaViewerModel::openElsewhere() {
    Context c = context();
    if (!c.viewer.download || !c.container) return;
    spawn(openInOtherApp(c.viewer, c.container->read(chats::attachmentSourceProvider)), QStringLiteral("viewer open"));
}

void openMediaViewer(QQuickItem* from, ProviderContainer& container, Gallery gallery) {
    design::NavigatorScope* navigator = design::NavigatorScope::root(from);
    QQmlEngine* engine = from ? qmlEngine(from) : nullptr;
    if (!navigator || !navigator->stack() || !engine) {
        qCWarning(lcMedia) << "the viewer needs a navigator around its item";
        return;
    }
    design::PageStack* stack = navigator->stack();
    // A second open for the same tap (or over an open viewer) is not a second viewer.
    if (design::PageRoute* top = stack->currentRoute(); top && top->name() == QLatin1String(kViewerRouteName)) return;

    auto* component = new QQmlComponent(engine);
    component->setData("import Orvel.Media\nMediaViewer {}\n", QUrl(QStringLiteral("qrc:/orvel/media/OpenViewer.qml")));
    // The component is used right away, so it must have compiled from the in-memory source by now;
    // any other status counts as failure.
    if (!component->isReady()) {
        qCWarning(lcMedia) << "viewer could not be built:" << component->errorString();
        delete component;
        return;
    }
    MediaViewerModel::Services services;
    services.api = container.read(mediaApiProvider);
    services.cache = container.read(mediaBytesCacheProvider);
    services.ownFiles = container.read(ownFilesProvider);
    services.container = &container;
    services.now = container.read(clockProvider);
    services.themeKind = static_cast<int>(design::OrvelTheme::instance()->kind());
    // Created without a parent because the route, its later owner, exists only after the push,
    // while the push already needs the model as a property.
    auto* model = new MediaViewerModel(std::move(gallery), std::move(services));

    design::PageRoute::Options options;
    options.kind = design::PageRoute::Kind::Overlay;
    options.name = QLatin1String(kViewerRouteName);
    options.component = component;
    options.properties = {{QStringLiteral("viewer"), QVariant::fromValue(model)}};
    design::PageRoute* route = stack->push(std::move(options));
    // From here the component and the model live exactly as long as the route unless deleted
    // earlier.
    component->setParent(route);
    model->setParent(route);
    model->setRoute(route);
}

}  // namespace orvel::media
