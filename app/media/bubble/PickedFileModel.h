#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvel::media {

// A file waiting to be sent, as its small tile shows it: a photo's picture, or its kind.
class PickedFileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER name_ NOTIFY changed)
    Q_PROPERTY(int themeKind MEMBER themeKind_ NOTIFY changed)
    Q_PROPERTY(bool photo READ photo NOTIFY changed)
    Q_PROPERTY(QColor kindColor READ kindColor NOTIFY changed)
    Q_PROPERTY(QString kindIcon READ kindIcon NOTIFY changed)
public:
    using QObject::QObject;
    bool photo() const;
    QColor kindColor() const;
    QString kindIcon() const;

signals:
    void changed();

private:
    QString name_;
    int themeKind_ = 0;
};

}  // namespace orvel::media
