import QtQuick
import Orvel.Design
import Orvel.Account

// The identity's verified badge.
VerifiedBadgeItem {
    property real size: 17
    implicitWidth: size
    implicitHeight: size
    colour: Theme.signalColors.identityVerified
}
