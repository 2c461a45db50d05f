/*
 * Paints one video of the current call inside a QML item. A session event leads to rebind(), which
 * picks up the room's frame store; a change in that store leads to refresh(), which reports
 * whether a picture exists and schedules a repaint. paint() then fetches the picture itself
 * through current(), so no image is kept here between paints.
 */
#include "calls/video/CallVideoFrame.h"

#include <QPainter>

#include "calls/controller/CallProviders.h"
#include "core/providers/ProviderContainer.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::calls {

CallVideoFrame::CallVideoFrame(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void CallVideoFrame::setLocal(bool local) {
    if (local_ == local) return;
    local_ = local;
    emit localChanged();
    refresh();
}

void CallVideoFrame::setIdentity(const QString& identity) {
    if (identity_ == identity) return;
    identity_ = identity;
    emit identityChanged();
    refresh();
}

void CallVideoFrame::componentComplete() {
    QQuickPaintedItem::componentComplete();
    // A session given through setSession() before completion wins over the one from the provider
    // scope.
    if (session_) return;
    if (ProviderContainer* container = scopeContainerOf(this)) setSession(container->read(callSessionProvider));
}

void CallVideoFrame::setSession(std::shared_ptr<CallSession> session) {
    // The old subscription ends before the session is replaced, so its events cannot trigger
    // rebind() any more.
    sessionEvents_.cancel();
    session_ = std::move(session);
    // Every session event may come with another room (a join, a leave).
    if (session_) sessionEvents_ = session_->events().listen([this](const CallSessionEvent&) { rebind(); });
    rebind();
}

void CallVideoFrame::rebind() {
    RoomVideoFrames* frames = session_ && session_->room() ? session_->room()->videoFrames() : nullptr;
    if (frames != frames_) {
        // Without this, a previous store that is still alive would go on causing repaints.
        disconnect(changed_);
        frames_ = frames;
        if (frames) changed_ = connect(frames, &RoomVideoFrames::changed, this, &CallVideoFrame::refresh);
    }
    refresh();
}

QImage CallVideoFrame::current() const {
    if (!frames_) return {};
    if (local_) return frames_->local();
    if (!identity_.isEmpty()) return frames_->remote(identity_);
    const QStringList remote = frames_->remoteIdentities();
    return remote.isEmpty() ? QImage() : frames_->remote(remote.first());
}

void CallVideoFrame::refresh() {
    // hadFrame_ holds the last reported answer, so hasFrameChanged fires only on a switch, while
    // update() runs for each new picture.
    const bool has = hasFrame();
    if (has != hadFrame_) {
        hadFrame_ = has;
        emit hasFrameChanged();
    }
    update();
}

void CallVideoFrame::paint(QPainter* painter) {
    const QImage frame = current();
    if (frame.isNull() || width() <= 0 || height() <= 0) return;
    // Cover the item: scale to the larger ratio and crop what overflows, centred.
    const double scale = std::max(width() / frame.width(), height() / frame.height());
    // The visible part in frame pixels. A 640x480 frame in a 200x200 item gives scale 0.4167, a
    // 480x480 part, and a source that starts at x = 80, y = 0.
    const QSizeF shown(width() / scale, height() / scale);
    const QRectF source((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2, shown.width(),
                        shown.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (local_) {
        // The preview shows the user as a mirror does.
        painter->translate(width(), 0);
        // Together with the shift by the width, this maps x to width - x; without the shift the
        // picture would land left of the item.
        painter->scale(-1, 1);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), frame, source);
}

}  // namespace orvel::calls
