import QtQuick
import Orvel.Design
import Orvel.Chats

// One row of a list of people or chats: the avatar, the title with its marks, the hint or the
// preview, and the time with the unread counter or the pin.
Rectangle {
    id: tile
    property bool selected: false
    property bool keyCurrent: false  // the keyboard's row: outlined
    property bool pinned: false
    property var menuAction  // function(), optional
    property var pointerMenuAction  // function(item, x, y), optional: a right-click's menu at the pointer
    property alias avatar: avatarSlot.sourceComponent
    property string title
    property string previewText
    property string previewAuthor
    property string hint
    property string timeLabel
    property real unreadCount: 0
    property bool muted: false
    property bool verified: false
    property var titleColor  // optional colour
    property var tapAction  // function(), optional

    readonly property bool hasUnread: unreadCount > 0

    implicitHeight: Math.max(76, Math.max(avatarSlot.height, textColumn.implicitHeight, rightColumn.implicitHeight) + 24)
    color: selected ? Theme.colors.selectedFill : "transparent"
    Accessible.role: typeof tapAction === "function" ? Accessible.Button : Accessible.ListItem
    Accessible.name: title
    Accessible.description: (pinned ? ChatTiles.pinnedLabel() : "")
                            + (typeof menuAction === "function" ? (pinned ? ", " : "") + ChatTiles.menuHint() : "")

    MouseArea {
        anchors.fill: parent
        enabled: typeof tile.tapAction === "function" || typeof tile.menuAction === "function"
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) {
                if (typeof tile.pointerMenuAction === "function") tile.pointerMenuAction(tile, mouse.x, mouse.y)
                else if (typeof tile.menuAction === "function") tile.menuAction()
            } else if (typeof tile.tapAction === "function") {
                tile.tapAction()
            }
        }
        onPressAndHold: (mouse) => { if (mouse.button === Qt.LeftButton && typeof tile.menuAction === "function") tile.menuAction() }
    }

    Rectangle {
        objectName: "tile-key-current"
        visible: tile.keyCurrent
        anchors.fill: parent
        anchors.margins: 2
        radius: 8
        color: "transparent"
        border.width: 2
        border.color: Theme.colors.accent
    }

    Loader {
        id: avatarSlot
        objectName: "tile-avatar"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
    }

    Column {
        id: textColumn
        anchors.left: avatarSlot.right
        anchors.leftMargin: 14
        anchors.right: rightColumn.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Row {
            id: titleLine
            width: parent.width
            spacing: 5
            Text {
                id: titleText
                objectName: "tile-title"
                width: Math.min(implicitWidth, titleLine.width - (verifiedMark.visible ? 22 : 0) - (mutedMark.visible ? 21 : 0))
                text: tile.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: tile.titleColor !== undefined && tile.titleColor !== null ? tile.titleColor : Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 16
                font.weight: tile.hasUnread ? Font.Medium : Font.Normal
                lineHeightMode: Text.FixedHeight
                lineHeight: 20
            }
            VerifiedBadge {
                id: verifiedMark
                objectName: "tile-verified"
                visible: tile.verified
                anchors.verticalCenter: titleText.verticalCenter
                size: 17
            }
            GlyphIcon {
                id: mutedMark
                objectName: "tile-muted"
                visible: tile.muted
                anchors.verticalCenter: titleText.verticalCenter
                name: "bell"
                size: 16
                width: 16
                height: 16
                color: Theme.signalColors.metaInk
            }
        }
        Row {
            objectName: "tile-hint"
            visible: tile.hint !== ""
            width: parent.width
            spacing: 7
            SwanMascot {
                y: 2
                size: 16
                width: 16
                height: 16
                mode: SwanMode.Still
                color: Theme.scene.mutedSwanColor
            }
            Text {
                width: parent.width - 23
                text: tile.hint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                color: Theme.signalColors.positive
                font.family: Theme.bodyFamily
                font.pixelSize: 15  // 14.5: Qt sizes text in whole pixels
                lineHeightMode: Text.FixedHeight
                lineHeight: 14.5 * 1.35
            }
        }
        Text {
            id: preview
            objectName: "tile-preview"
            visible: tile.previewText !== ""
            width: parent.width
            text: tile.previewAuthor !== ""
                  ? "<font color='" + Theme.colors.textSecondary + "'>" + ChatTiles.escaped(tile.previewAuthor)
                    + ": </font>" + ChatTiles.escaped(tile.previewText)
                  : tile.previewText
            // Outside text: plain unless an author is shown, and then escaped before it is styled.
            textFormat: tile.previewAuthor !== "" ? Text.StyledText : Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 15  // 14.5: Qt sizes text in whole pixels
            lineHeightMode: Text.FixedHeight
            lineHeight: 14.5 * 1.35
        }
    }

    Column {
        id: rightColumn
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            objectName: "tile-time"
            visible: tile.timeLabel !== ""
            anchors.right: parent.right
            text: tile.timeLabel
            textFormat: Text.PlainText
            color: tile.hasUnread && !tile.muted ? Theme.colors.accent : Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 13
            font.weight: tile.hasUnread && !tile.muted ? Font.Medium : Font.Normal
        }
        UnreadBadge {
            objectName: "tile-unread"
            visible: tile.hasUnread
            anchors.right: parent.right
            count: tile.unreadCount
            muted: tile.muted
        }
        GlyphIcon {
            objectName: "pinned-mark"
            visible: !tile.hasUnread && tile.pinned
            anchors.right: parent.right
            name: "pin"
            size: 16
            width: 16
            height: 16
            color: Theme.signalColors.metaInk
        }
    }
}
