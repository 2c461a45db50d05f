/*
 * Runs one attachment's download and publishes its phase, progress, bytes and error text through
 * `changed`. start checks the phase and spawns Run::go, which reports back through set;
 * adoptCached reaches the done phase without a download. The object may be disposed or destroyed
 * while the coroutine is suspended, so the coroutine holds its own copies and asks `gone` before
 * touching the object again. The buffer is shared with the coroutine, and progress begins at what
 * it already holds.
 */
#include "media/download/AttachmentDownloadState.h"

#include <QPointer>

#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"
#include "data/net/ApiException.h"
#include "media/MediaLog.h"
#include "media/api/MediaApi.h"
#include "media/cache/MediaBytesCache.h"

namespace orvel::media {

namespace {}  // namespace

struct AttachmentDownloadState::Run {
    static QCoro::Task<> go(QPointer<AttachmentDownloadState> self, std::weak_ptr<bool> alive,
                            std::shared_ptr<MediaApi> api, data::Attachment attachment,
                            std::shared_ptr<QByteArray> buffer, std::shared_ptr<bool> running) {
        // Lowers the flag on each way out, early returns and exceptions included.
        struct Running {
            std::shared_ptr<bool> flag;
            ~Running() { *flag = false; }
        } mark{running};
        *running = true;
        // The order matters: `self` is tested before it is followed.
        auto gone = [&] { return alive.expired() || !self || self->disposed_; };
        try {
            // Both callbacks capture this frame's locals by reference, so they are valid only
            // while the coroutine lives.
            DownloadProgress onProgress = [&](qint64 received, qint64) {
                if (gone()) return;
                self->received_ = received;
                emit self->changed();
            };
            DownloadCancelled isCancelled = [&] { return gone() || self->cancelled_; };
            QByteArray bytes = co_await api->downloadFile(attachment, buffer, onProgress, isCancelled);
            if (gone()) co_return;
            // Cached before the move below empties `bytes`; only photos go there.
            if (attachment.kind == u"photo" && self->cache_) self->cache_->store(attachment.id, bytes);
            self->bytes_ = std::move(bytes);
            self->set(LoadPhase::done);
        } catch (const data::ApiException& e) {
            if (gone()) co_return;
            // Cancelling is no failure: the phase returns to idle, from where start may run again.
            if (e.code() == u"cancelled")
                self->set(LoadPhase::idle);
            else if (e.status() == 404)
                self->set(LoadPhase::failed, uiText("Файл больше не хранится на сервере.",
                                                    "This file is no longer stored on the server."));
            else
                self->set(LoadPhase::failed,
                          data::apiErrorText(e, currentIsEnglish() ? QStringLiteral("en") : QStringLiteral("ru")));
        } catch (const std::exception& e) {
            if (gone()) co_return;
            qCWarning(lcMedia) << "download failed:" << e.what();
            self->set(LoadPhase::failed,
                      uiText("Связь оборвалась. Попробуйте ещё раз.", "The connection dropped. Please try again."));
        }
    }
};

AttachmentDownloadState::AttachmentDownloadState(data::Attachment attachment, std::shared_ptr<MediaApi> api,
                                                 std::shared_ptr<MediaBytesCache> cache, QObject* parent)
    : QObject(parent), attachment_(std::move(attachment)), api_(std::move(api)), cache_(std::move(cache)) {}

AttachmentDownloadState::~AttachmentDownloadState() { disposed_ = true; }

void AttachmentDownloadState::set(LoadPhase phase, QString text) {
    phase_ = phase;
    errorText_ = std::move(text);
    if (!disposed_) emit changed();
}

void AttachmentDownloadState::dispose() { disposed_ = true; }

void AttachmentDownloadState::adoptCached(std::optional<QByteArray> bytes) {
    // Cached bytes count only from idle; a running, finished or failed download keeps its state.
    if (!bytes || phase_ != LoadPhase::idle) return;
    received_ = bytes->size();
    bytes_ = std::move(bytes);
    set(LoadPhase::done);
}

void AttachmentDownloadState::start() {
    // Idle and failed both pass, so a failed download can be tried again.
    if (disposed_ || phase_ == LoadPhase::loading || phase_ == LoadPhase::done) return;
    if (!api_) {
        set(LoadPhase::failed, uiText("Файл загрузится, когда приложение подключится к серверу.",
                                      "The file will download once the app connects to the server."));
        return;
    }
    // Cleared before the run, or isCancelled would report an old cancellation at once.
    cancelled_ = false;
    received_ = buffer_->size();
    set(LoadPhase::loading);
    spawn(Run::go(QPointer<AttachmentDownloadState>(this), alive_, api_, attachment_, buffer_, running_),
          QStringLiteral("attachment download"));
}

}  // namespace orvel::media
