import QtQuick
import Orvel.Design

// The scaffold of form-like pages: back link, title with an optional action, then the children, in one
// scrolling column at most 640 wide at the top centre.
Rectangle {
    id: root
    property string title
    property string back
    property Component action
    default property alias children_: body.data
    property color pageBackground: Theme.colors.pageBackground
    color: pageBackground

    Flickable {
        id: scroll
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 640)
        height: parent.height
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            width: scroll.width
            BackLink {
                objectName: "formBackLink"
                visible: root.back !== ""
                place: root.back
            }
            PageTitle {
                objectName: "formTitle"
                width: parent.width
                text: root.title
                trailing: root.action
                topGap: root.back !== "" ? 0 : 14
            }
            Item { width: 1; height: 4 }
            Column {
                id: body
                width: parent.width
            }
        }
    }
}
