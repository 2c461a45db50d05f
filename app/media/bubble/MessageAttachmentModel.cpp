/*
 * Presents one message attachment to its QML row and opens it on request. Setting the attachment,
 * attaching services and changes in the media cache all meet in cacheChanged(), which looks up the
 * bytes, may start a prefetch or the video player, and then signals the row to read everything
 * again. view() names the form to show, and the helpers and opening paths rely on the same
 * private, kind and cache checks. Private attachments take their own path: their bytes are neither
 * exposed as a photo nor opened in the gallery.
 */
#include "media/bubble/MessageAttachmentModel.h"

#include "account/session/ProfileProviders.h"
#include "chats/conversation/ChatContacts.h"
#include "chats/payload/AttachmentPreview.h"
#include "chats/payload/AttachmentVariant.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderContainer.h"
#include "core/text/Formatters.h"
#include "data/net/ApiException.h"
#include "media/MediaTexts.h"
#include "media/api/MediaProviders.h"
#include "media/bubble/PhotoPrefetch.h"
#include "media/bubble/PhotoSizing.h"
#include "media/cache/MediaBytesCache.h"
#include "media/cache/OwnFiles.h"
#include "media/files/FileKind.h"
#include "media/private/PrivatePhotoScreenModel.h"
#include "media/private/WipeableBytes.h"
#include "media/video/PlatformVideoPlayer.h"
#include "media/viewer/MediaViewerModel.h"
#include "media/viewer/ViewerItems.h"
#include "media/voice/VoiceFormat.h"

namespace orvel::media {

MessageAttachmentModel::MessageAttachmentModel(QObject* parent) : ScopedViewModel(parent) {}

MessageAttachmentModel::~MessageAttachmentModel() {
    // Cut by hand because QObject drops connections only after this class's members are gone; a
    // late signal would otherwise reach a half-destroyed model.
    disconnect(cacheWatch_);
    disconnect(queueWatch_);
}

void MessageAttachmentModel::setAttachment(const QVariantMap& attachment) {
    if (attachment == attachmentMap_) return;
    attachmentMap_ = attachment;
    // A map that does not convert becomes an empty attachment, which view() then shows as a plain
    // file.
    attachment_ = chats::attachmentFromVariant(attachment).value_or(data::Attachment{});
    ownLooked_ = false;
    cacheChanged();
}

void MessageAttachmentModel::attached() {
    Services services;
    services.cache = container()->read(mediaBytesCacheProvider);
    services.api = container()->read(mediaApiProvider);
    services.ownFiles = container()->read(ownFilesProvider);
    services.timers = container()->read(timersProvider);
    ProviderContainer* scope = container();
    // Wrapped in a function so that the player backend's provider is not read until
    // maybeStartVideo() decides it is needed.
    services.ensureVideoPlayer = [scope] { scope->read(videoPlayerBackendProvider); };
    services.coordinator = container()->read(roundVideoCoordinatorProvider);
    attachServices(std::move(services));
}

// May run again with other services: the old connections are cut first, or one change would be
// handled twice. Timers are required, while the cache, API, own files, player hook and coordinator
// may each be empty.
void MessageAttachmentModel::attachServices(Services services) {
    disconnect(cacheWatch_);
    services_ = std::move(services);
    Q_ASSERT(services_.timers);
    if (services_.cache)
        cacheWatch_ =
            connect(services_.cache.get(), &MediaBytesCache::changed, this, &MessageAttachmentModel::cacheChanged);
    disconnect(queueWatch_);
    if (services_.coordinator)
        queueWatch_ = connect(services_.coordinator.get(), &RoundVideoCoordinator::changed, this, [this] {
            // The coordinator's signal reaches every connected row, so each checks that it shows a
            // round video and that its own id is next before asking to be opened.
            if (view() == u"video" && roundVideo() && services_.coordinator->next() == attachment_.id)
                emit openRequested();
        });
    cacheChanged();
}

void MessageAttachmentModel::cacheChanged() {
    // No cache or an empty id counts as not cached. This is refreshed on each change, so a cache
    // entry that has gone away also changes the view.
    cached_ = services_.cache && !attachment_.id.isEmpty() ? services_.cache->lookup(attachment_.id) : std::nullopt;
    // A photo the user sent from here is on disk: it goes into the cache, and this runs again.
    if (!cached_ && !ownLooked_ && services_.ownFiles && services_.cache && attachment_.kind == u"photo" &&
        !attachment_.privateOptions) {
        // Set before store(), whose change signal brings control back into this method; otherwise
        // a cache that did not keep the bytes could make it loop. It also stops a missing file
        // from being looked up again until the attachment changes.
        ownLooked_ = true;
        if (std::optional<QByteArray> own = services_.ownFiles->read(attachment_.id)) {
            services_.cache->store(attachment_.id, std::move(*own));
            return;
        }
    }
    // Both helpers run before the signal, so that the row sees the loading state they set in the
    // same update.
    maybePrefetch();
    maybeStartVideo();
    emit changed();
}

void MessageAttachmentModel::maybeStartVideo() {
    if (videoStarted_ || view() != u"video" || !services_.ensureVideoPlayer) return;
    // A large video that is not cached leaves videoStarted_ unset, so the check is repeated on the
    // next cache change and passes once the bytes are there.
    if (attachment_.size > kPlayableVideoMaxBytes && !cached_) return;
    videoStarted_ = true;
    services_.ensureVideoPlayer();
}

void MessageAttachmentModel::maybePrefetch() {
    // "thumb" means a photo with a preview whose full bytes are not cached, the one state in which
    // fetching ahead helps.
    if (view() != u"thumb" || !shouldPrefetchPhoto(attachment_, photoRequested_, services_.api != nullptr)) return;
    // Marked before the fetch starts, because cacheChanged() can come back here while it is still
    // running.
    photoRequested_ = true;
    photoLoading_ = true;
    std::shared_ptr<const bool> alive = this->alive();
    // The fetch holds a weak reference to the life token, so its check turns false once the model
    // is gone, without keeping anything alive.
    std::weak_ptr<const bool> weak = alive;
    spawn(
        [](QPointer<MessageAttachmentModel> self, QCoro::Task<> fetch) -> QCoro::Task<> {
            co_await std::move(fetch);
            // The model may have been destroyed during the wait. When it is still there, just the
            // loading flag is cleared; the bytes themselves are picked up by cacheChanged().
            if (!self) co_return;
            self->photoLoading_ = false;
            emit self->changed();
        }(QPointer<MessageAttachmentModel>(this), prefetchPhoto(attachment_, services_.api, services_.cache,
                                                                *services_.timers,
                                                                [weak] {
                                                                    auto a = weak.lock();
                                                                    return a && *a;
                                                                })),
        QStringLiteral("photo prefetch"));
}

// The order of the checks matters: private is tested before the kind, so a private photo never
// shows as "photo" or "thumb". A photo gives "photo" when cached, "thumb" with a preview alone,
// and "file" with neither.
QString MessageAttachmentModel::view() const {
    if (attachment_.id.isEmpty()) return QStringLiteral("file");
    if (attachment_.privateOptions) return QStringLiteral("private");
    if (attachment_.kind == u"video") return QStringLiteral("video");
    if (attachment_.kind == u"voice") return QStringLiteral("voice");
    if (attachment_.kind == u"photo") {
        if (cached_) return QStringLiteral("photo");
        if (attachment_.thumb) return QStringLiteral("thumb");
    }
    return QStringLiteral("file");
}

QByteArray MessageAttachmentModel::photoBytes() const {
    // Private bytes are withheld here even if the cache happens to hold them.
    return cached_ && !attachment_.privateOptions ? *cached_ : QByteArray();
}

QByteArray MessageAttachmentModel::previewBytes() const {
    if (!attachment_.thumb || attachment_.privateOptions) return {};
    return decodePreview(*attachment_.thumb).value_or(QByteArray());
}

double MessageAttachmentModel::photoWidth() const {
    // The size comes from the preview and not from the cached photo, so it stays the same when the
    // full picture arrives. Without a usable size the width is 0.
    const auto size = photoBubbleSize(attachment_.thumb);
    return size ? size->width() : 0;
}

double MessageAttachmentModel::photoHeight() const {
    const auto size = photoBubbleSize(attachment_.thumb);
    return size ? size->height() : 0;
}

double MessageAttachmentModel::thumbWidth() const {
    // Stricter than photoWidth(): a preview that does not decode gives 0, since there would be
    // nothing to draw in the space. The preview is decoded on each call.
    if (!attachment_.thumb || !decodePreview(*attachment_.thumb)) return 0;
    return photoWidth();
}

double MessageAttachmentModel::thumbHeight() const {
    if (!attachment_.thumb || !decodePreview(*attachment_.thumb)) return 0;
    return photoHeight();
}

QString MessageAttachmentModel::tileTitle() const {
    if (attachment_.kind == u"photo") return ruEn("Фото", "Photo");
    return attachment_.name;
}

QString MessageAttachmentModel::tileSubtitle() const {
    // The title of a photo tile already names its kind, so the size is enough; other files show
    // kind and size.
    if (attachment_.kind == u"photo") return formatFileSize(attachment_.size);
    return fileKindLabel(attachmentFileKind(attachment_)) + QStringLiteral(" · ") + formatFileSize(attachment_.size);
}

QString MessageAttachmentModel::tileButton() const {
    return attachment_.kind == u"photo" ? ruEn("Показать", "View") : ruEn("Открыть", "Open");
}

QColor MessageAttachmentModel::kindColor() const {
    // Clamping keeps the cast within the known themes: -1 becomes 0, and a value equal to the
    // count becomes the last theme.
    return fileKindColor(attachmentFileKind(attachment_),
                         static_cast<design::OrvelThemeKind>(std::clamp(themeKind_, 0, design::kThemeKindCount - 1)));
}

QString MessageAttachmentModel::kindIcon() const { return fileKindIcon(attachmentFileKind(attachment_)); }

// The duration is read from the file name, and a negative result marks a video that is not round;
// a duration of 0 still counts as round.
bool MessageAttachmentModel::roundVideo() const { return roundVideoDuration(attachment_.name) >= 0; }

QString MessageAttachmentModel::videoLabel() const {
    const qint64 length = std::max<qint64>(roundVideoDuration(attachment_.name), 0);
    if (roundVideo()) return formatClock(length);
    return formatClock(length) + QStringLiteral("  ") + formatFileSize(attachment_.size);
}

QString MessageAttachmentModel::openPhotoLabel() const { return ruEn("Фото, открыть", "Photo, open"); }

QString MessageAttachmentModel::privateLabel() const { return chats::attachmentLabel(attachment_); }

bool MessageAttachmentModel::privateFlame() const {
    // True for a photo or file that can be viewed once or that has a lifetime of at least one
    // second; a lifetime of 0 alone does not count.
    return attachment_.privateOptions &&
           (attachment_.privateOptions->viewOnce || attachment_.privateOptions->ttlSeconds >= 1);
}

void MessageAttachmentModel::open(QQuickItem* from) {
    ProviderContainer* container = this->container();
    // Private attachments stop here and are opened through openPrivate() instead, which keeps them
    // out of the gallery.
    if (!container || attachment_.id.isEmpty() || attachment_.privateOptions) return;
    const AsyncValue<data::ChatMessageWindow> loaded = container->read(chats::chatMessagesProvider(chatId_));
    const AsyncValue<std::vector<chats::Contact>> contacts = container->read(chats::chatContactsProvider);
    const QString selfId = container->read(account::selfSummaryProvider).id;
    // Messages or contacts that have not loaded are replaced by empty lists, so opening does not
    // wait for them; the tapped attachment is passed separately.
    Gallery gallery =
        attachmentGallery(attachment_, chatId_, messageId_,
                          loaded.valueOrNull() ? loaded.valueOrNull()->messages : std::vector<data::ChatMessage>{},
                          selfId, contacts.valueOrNull() ? *contacts.valueOrNull() : std::vector<chats::Contact>{});
    openMediaViewer(from, *container, std::move(gallery));
}

void MessageAttachmentModel::openPrivate(QQuickItem* from) {
    ProviderContainer* container = this->container();
    if (!privateOpens() || !container || !services_.api) return;
    // Signalled before the download begins, so the row can show the busy state during the whole
    // wait.
    privateBusy_ = true;
    emit changed();
    // Everything the coroutine needs is passed as a parameter and so copied into its frame.
    // Captures would live in the temporary lambda, which is gone once the coroutine suspends and
    // this statement ends.
    spawn(
        [](QPointer<MessageAttachmentModel> self, QPointer<QQuickItem> item, ProviderContainer* container,
           std::shared_ptr<MediaApi> api, data::Attachment attachment, QString chatId, QString messageId,
           QString authorId, bool mine) -> QCoro::Task<> {
            auto holder = std::make_shared<WipeableBytes>();
            bool fetched = false;
            try {
                // Called without a shared buffer, so an interrupted download leaves nothing to
                // resume from and the next attempt starts anew.
                holder->set(co_await api->downloadFile(attachment));
                fetched = true;
            } catch (const std::exception&) {}
            // If the row disappeared during the download, no screen can take the bytes over, so
            // they are wiped at once rather than left to the holder's release.
            if (!self || !item) {
                holder->wipeBytes();
                co_return;
            }
            // Cleared before the outcome is examined, so a failed download leaves the row ready
            // for another try.
            self->privateBusy_ = false;
            emit self->changed();
            if (!fetched) {
                emit self->notice(ruEn("Фото уже недоступно", "The photo is no longer available"));
                co_return;
            }
            openPrivatePhotoScreen(item, *container, holder, attachment, chatId, messageId, authorId, mine);
        }(QPointer<MessageAttachmentModel>(this), QPointer<QQuickItem>(from), container, services_.api, attachment_,
                                        chatId_, messageId_, authorId_, mine_),
        QStringLiteral("private open"));
}

}  // namespace orvel::media
