#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

#include "media/viewer/ViewerItems.h"
#include "media/viewer/ViewerPageModel.h"

namespace orvel {
class ProviderContainer;
}

namespace orvel::design {
class PageRoute;
}

namespace orvel::media {

class AttachmentDownloadState;
class MediaApi;
class MediaBytesCache;
class OwnFiles;

// The full-screen media viewer: its pages, the current one, the bars, and one download per
// attachment for as long as it is open.
class MediaViewerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by openMediaViewer")
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(int index READ index NOTIFY changed)
    Q_PROPERTY(bool chromeVisible READ chromeVisible NOTIFY changed)
    Q_PROPERTY(bool zoomed READ zoomed NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString counter READ counter NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    struct Services {
        std::shared_ptr<MediaApi> api;
        std::shared_ptr<MediaBytesCache> cache;
        std::shared_ptr<OwnFiles> ownFiles;      // what the user sent from here; may be none
        ProviderContainer* container = nullptr;  // for the bottom bar's actions
        // The container's clock: the day in the time line. Required.
        std::function<QDateTime()> now;
        int themeKind = 0;
    };

    MediaViewerModel(Gallery gallery, Services services, QObject* parent = nullptr);
    ~MediaViewerModel() override;

    int count() const { return static_cast<int>(items_.size()); }
    int index() const { return index_; }
    bool chromeVisible() const { return chromeVisible_; }
    bool zoomed() const { return zoomed_; }
    QString title() const;
    QString subtitle() const;
    QString counter() const;
    QString caption() const;
    QVariantMap texts() const;
    bool closed() const { return closed_; }

    // The page's model, its download created on first request and started right after.
    Q_INVOKABLE orvel::media::ViewerPageModel* page(int index);
    std::shared_ptr<AttachmentDownloadState> downloadStateFor(const ViewerItem& item);
    // Moves by `delta` when that is a page; QML animates to `stepTo` and reports the page.
    Q_INVOKABLE void stepViewer(int delta);
    Q_INVOKABLE void setCurrent(int index);
    Q_INVOKABLE void toggleChrome();
    Q_INVOKABLE void setZoomed(bool zoomed);
    // Pops the viewer's route; every download is cancelled and dropped once it is popped. Nothing
    // happens while something stands over the viewer.
    Q_INVOKABLE void closeMediaViewer();
    Q_INVOKABLE void save();
    Q_INVOKABLE void forward();
    Q_INVOKABLE void openElsewhere();

    // The viewer item, for the sheets and snacks of its actions.
    Q_INVOKABLE void setViewer(QQuickItem* viewer) { viewer_ = viewer; }
    // The route the viewer is shown in; its pop closes the viewer.
    void setRoute(design::PageRoute* route);

signals:
    void changed();
    void stepTo(int index);
    void closing();
    void snack(const QString& text);

private:
    struct Context;
    Context context() const;
    void finishClosing();

    std::vector<ViewerItem> items_;
    Services services_;
    int index_ = 0;
    bool chromeVisible_ = true;
    bool zoomed_ = false;
    bool closed_ = false;
    QHash<QString, std::shared_ptr<AttachmentDownloadState>> downloads_;
    QHash<int, ViewerPageModel*> pages_;
    QPointer<QQuickItem> viewer_;
    QPointer<design::PageRoute> route_;
};

// Opens the viewer over the root navigator around `from`, unless a viewer is already the current route.
void openMediaViewer(QQuickItem* from, ProviderContainer& container, Gallery gallery);

}  // namespace orvel::media
