import QtQuick
import Orvel.Shell

// Swipes between neighbouring tabs in the narrow layout; the drag rules live in SwipePagerArea.
SwipePagerArea {
    id: pager
    property alias content: page
    clip: true

    Item {
        id: page
        width: pager.width
        height: pager.height
        x: pager.offset
        opacity: pager.pageOpacity
    }
}
