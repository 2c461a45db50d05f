#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The bubble's rules as QML sees them (the singleton `Bubbles` of Orvel.Chats).
class BubbleQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Bubbles)
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE double metaWidth(double timeLabelWidth, int tick) const;
    Q_INVOKABLE double maxWidth(double available, bool own, bool withAuthorAvatar) const;
    Q_INVOKABLE QString accessibleLabel(bool own, const QString& authorName, const QString& timeLabel, int tick) const;
    Q_INVOKABLE QString retryLabel() const;
};

}  // namespace orvel
