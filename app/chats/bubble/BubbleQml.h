/*
 * Gives QML one object without state for the bubble's measurements and texts, so that QML lays
 * bubbles out by the same numbers as the C++ rules. The measurements are constant properties,
 * which bindings need not watch; the rest are calls worked out anew from their arguments each
 * time.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "chats/bubble/BubbleRules.h"

namespace orvel::chats {

// The bubble's rules as QML sees them (the singleton `Bubbles` of Orvel.Chats).
class BubbleQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Bubbles)
    QML_SINGLETON
    // The bubble's fixed geometry.
    Q_PROPERTY(double paddingLeft READ paddingLeft CONSTANT)
    Q_PROPERTY(double paddingTop READ paddingTop CONSTANT)
    Q_PROPERTY(double paddingRight READ paddingRight CONSTANT)
    Q_PROPERTY(double paddingBottom READ paddingBottom CONSTANT)
    Q_PROPERTY(double avatarSlot READ avatarSlot CONSTANT)
    Q_PROPERTY(double avatarGap READ avatarGap CONSTANT)
    Q_PROPERTY(double tailOverhang READ tailOverhang CONSTANT)
public:
    using QObject::QObject;

    double paddingLeft() const { return bubble::kPaddingLeft; }
    double paddingTop() const { return bubble::kPaddingTop; }
    double paddingRight() const { return bubble::kPaddingRight; }
    double paddingBottom() const { return bubble::kPaddingBottom; }
    double avatarSlot() const { return bubble::kAvatarSlot; }
    double avatarGap() const { return bubble::kAvatarGap; }
    double tailOverhang() const { return bubble::kTailOverhang; }

    // The tick is a BubbleTick passed as its number, here and in accessibleLabel. A time label of
    // 30 px needs 40 px without a tick and 59 px with one.
    Q_INVOKABLE double metaWidth(double timeLabelWidth, int tick) const;
    // withAuthorAvatar has an effect only when own is false.
    Q_INVOKABLE double maxWidth(double available, bool own, bool withAuthorAvatar) const;
    Q_INVOKABLE QString accessibleLabel(bool own, const QString& authorName, const QString& timeLabel, int tick) const;
    Q_INVOKABLE QString retryLabel() const;
};

}  // namespace orvel::chats
