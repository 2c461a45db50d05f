import QtQuick
import Orvel.Calls

// The call host of the root chain: it shows the rest of the chain unchanged in its contentItem and
// opens the call screen when an incoming call rings.
Item {
    id: host
    default property alias content: holder.data
    property alias contentItem: holder
    anchors.fill: parent

    IncomingCallHostModel { id: model }

    Item {
        id: holder
        anchors.fill: parent
    }
}
