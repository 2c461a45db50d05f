import QtQuick
import Orvel.Design
import Orvel.Chats

// The top bar of the chat and assistant screens: back, the leading avatar, the title with its
// verified mark, the subtitle and the actions. 58 high on a transparent background, with a divider
// under it when asked. Its parts are keyed "<keyPrefix>-back", "-title", "-verified", "-subtitle".
Item {
    id: header
    property string keyPrefix: "header"
    property bool backShown: false
    property string backLabel: ChatTiles.backLabel()
    // Back pops the navigator around the header after `back`; otherwise the handler goes back.
    property bool popsOnBack: true
    property bool divided: false
    property alias leading: leadingSlot.sourceComponent
    property string title
    property string subtitle
    property bool subtitleHighlighted: false
    property bool verified: false
    default property alias actions: actionRow.data
    signal back()

    implicitHeight: 58

    Item {
        id: backArea
        objectName: header.keyPrefix + "-back"
        visible: header.backShown
        width: header.backShown ? 44 : 16
        height: header.height
        Accessible.role: Accessible.Button
        Accessible.name: header.backLabel
        GlyphIcon {
            visible: header.backShown
            anchors.centerIn: parent
            name: "back"
            size: 24
            width: 24
            height: 24
            color: Theme.colors.accent
        }
        MouseArea {
            anchors.fill: parent
            enabled: header.backShown
            onClicked: {
                header.back()
                if (header.popsOnBack) Kit.maybePop(header)
            }
        }
    }
    Loader {
        id: leadingSlot
        anchors.left: backArea.right
        anchors.verticalCenter: parent.verticalCenter
    }
    Column {
        anchors.left: leadingSlot.right
        anchors.leftMargin: 10
        anchors.right: actionRow.left
        anchors.verticalCenter: parent.verticalCenter
        Row {
            id: titleLine
            width: parent.width
            spacing: 5
            Text {
                id: titleText
                objectName: header.keyPrefix + "-title"
                width: Math.min(implicitWidth, titleLine.width - (badge.visible ? 22 : 0))
                text: header.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 16
                font.weight: Font.Medium
                lineHeightMode: Text.FixedHeight
                lineHeight: 16 * 1.2
            }
            VerifiedBadge {
                id: badge
                objectName: header.keyPrefix + "-verified"
                visible: header.verified
                anchors.verticalCenter: titleText.verticalCenter
                size: 17
            }
        }
        Text {
            objectName: header.keyPrefix + "-subtitle"
            visible: header.subtitle !== ""
            width: parent.width
            text: header.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: header.subtitleHighlighted ? Theme.signalColors.positive : Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 13
        }
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
    }
    Rectangle {
        visible: header.divided
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.colors.divider
    }
}
