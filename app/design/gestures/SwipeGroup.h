#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

namespace orvel::design {

// The id of the row of a list that is open or being dragged; empty when none. Every row of one list
// shares one group, so at most one row stays open.
class SwipeGroup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString openId READ openId WRITE setOpenId NOTIFY openIdChanged)
public:
    using QObject::QObject;
    QString openId() const { return openId_; }
    void setOpenId(const QString& id) {
        if (id == openId_) return;
        openId_ = id;
        emit openIdChanged();
    }
    Q_INVOKABLE void clear() { setOpenId({}); }

signals:
    void openIdChanged();

private:
    QString openId_;
};

}  // namespace orvel::design
