import QtQuick
import Orvel.Design

// The square mark after a name: gold for a verified business, the identity colour for a person whose
// identity is confirmed. The label takes the app language of the moment the mark is built.
CheckBadge {
    id: badge
    property bool business: false
    property real size: 17
    readonly property string label: Kit.verifiedBadgeLabel(business)

    width: size
    height: size
    color: business ? Theme.signalColors.businessVerified : Theme.signalColors.identityVerified
    Accessible.role: Accessible.Graphic
    Accessible.name: label
}
