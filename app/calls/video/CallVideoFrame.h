#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "calls/room/RoomVideoFrames.h"
#include "calls/session/CallSession.h"

namespace orvel::calls {

// One video of the call's room, scaled to cover the item: the local camera's preview (mirrored)
// or a remote participant's camera (the first one with video when no identity is given). Follows
// the app's media session from the provider scope above it, or the session it is given (tests).
class CallVideoFrame : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool local READ local WRITE setLocal NOTIFY localChanged)
    Q_PROPERTY(QString identity READ identity WRITE setIdentity NOTIFY identityChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged)
public:
    explicit CallVideoFrame(QQuickItem* parent = nullptr);

    bool local() const { return local_; }
    void setLocal(bool local);
    const QString& identity() const { return identity_; }
    void setIdentity(const QString& identity);
    bool hasFrame() const { return !current().isNull(); }

    void setSession(std::shared_ptr<CallSession> session);
    void paint(QPainter* painter) override;
    void componentComplete() override;

signals:
    void localChanged();
    void identityChanged();
    void hasFrameChanged();

private:
    QImage current() const;
    void rebind();
    void refresh();

    std::shared_ptr<CallSession> session_;
    chats::EventStream<CallSessionEvent>::Subscription sessionEvents_;
    QPointer<RoomVideoFrames> frames_;
    QMetaObject::Connection changed_;
    bool local_ = false;
    QString identity_;
    bool hadFrame_ = false;
};

}  // namespace orvel::calls
