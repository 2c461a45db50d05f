import QtQuick
import Orvel.Foundation

// The router's pages, bottom first; only the top page is shown.
Item {
    id: view
    Repeater {
        model: Shell.pages
        delegate: ScreenLoader {
            objectName: "page:" + model.screen
            width: view.width
            height: view.height
            screen: model.screen
            screenArguments: model.screenArguments
            pageArguments: model.arguments
            visible: model.isTop
            enabled: model.isTop
        }
    }
}
