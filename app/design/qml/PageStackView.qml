import QtQuick
import Orvel.Design

// Shows a page stack: every route in its frame, the top one last.
NavigatorScope {
    id: view
    clip: true

    Repeater {
        model: view.stack
        delegate: RouteFrame {
            required property PageRoute route
            pageRoute: route
            width: view.width
            height: view.height
        }
    }
}
