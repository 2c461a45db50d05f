#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

namespace orvel::calls {

// The latest video frame of each remote participant's camera and of the local camera, for the
// video view; `changed` follows every new frame and every camera that goes.
class RoomVideoFrames : public QObject {
    Q_OBJECT
public:
    QImage local() const { return local_; }
    QImage remote(const QString& identity) const { return remote_.value(identity); }
    // Participants with a frame, in the order their video arrived.
    QStringList remoteIdentities() const { return order_; }

    void setLocal(QImage frame);
    void setRemote(const QString& identity, QImage frame);
    void removeRemote(const QString& identity);
    void clear();

signals:
    void changed();

private:
    QImage local_;
    QHash<QString, QImage> remote_;
    QStringList order_;
};

}  // namespace orvel::calls
