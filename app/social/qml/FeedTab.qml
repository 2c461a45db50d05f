import QtQuick
import Orvel.Design
import Orvel.Social

// The feed tab (route "/feed"): the signed-in feed when a feed client exists, the sample face otherwise.
Item {
    id: tab
    objectName: "feedTab"
    property string screenName
    property var screenArguments: ({})
    readonly property alias model: feedTab

    FeedTabModel { id: feedTab }

    Loader {
        id: face
        anchors.fill: parent
        sourceComponent: feedTab.live ? liveFace : sampleFace
    }

    Component {
        id: liveFace
        FeedListView { title: feedTab.texts.title }
    }
    Component {
        id: sampleFace
        FeedSampleFace { model: feedTab }
    }
}
