import QtQuick
import Orvel.Design
import Orvel.Social

// One photo of a post's pager: the picture once its bytes are here, a spinner while they come, and
// a retry button after a failed download.
Rectangle {
    id: box
    property string fileId
    readonly property alias model: photo
    color: Theme.colors.selectedFill
    clip: true

    FeedPhotoModel {
        id: photo
        fileId: box.fileId
    }
    FeedPhotoImage {
        objectName: "feed-photo-image"
        anchors.fill: parent
        visible: photo.shown
        photo: photo
    }
    Spinner {
        objectName: "feed-photo-loading"
        visible: !photo.shown && !photo.failed
        anchors.centerIn: parent
    }
    Item {
        objectName: "feed-photo-retry"
        visible: photo.failed
        anchors.centerIn: parent
        width: 44
        height: 44
        Accessible.role: Accessible.Button
        GlyphIcon {
            anchors.centerIn: parent
            name: "refresh"
            size: 26
            width: 26
            height: 26
            color: Theme.colors.textMuted
        }
        MouseArea {
            anchors.fill: parent
            onClicked: photo.retry()
        }
    }
}
