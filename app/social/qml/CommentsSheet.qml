import QtQuick
import QtQuick.Window
import Orvel.Design
import Orvel.Social

// The comments of one post and the field to add one. When the sheet goes, the post shows the
// count the sheet last drew.
Rectangle {
    id: sheet
    objectName: "commentsSheet"
    property var feed: null
    property string postId
    readonly property alias model: comments
    implicitHeight: Math.min(title.height + body.implicitHeight + input.height + 24 + 32,
                             (Window.window ? Window.window.height : 800) * 0.7)
    radius: 20
    color: Theme.colors.cardSurface

    CommentsSheetModel {
        id: comments
        onSent: {
            Kit.clearTextField(field)
            list.showNewest = true
        }
        onNotice: (text) => Kit.showSnack(sheet, text)
        Component.onCompleted: open(sheet.feed, sheet.postId)
    }

    function submit() { comments.send(field.text) }

    Item {
        x: 16
        y: 16
        width: parent.width - 32
        height: sheet.height - 32
        Text {
            id: title
            textFormat: Text.PlainText
            text: comments.texts.title
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 17
            font.weight: 600
        }
        Item {
            id: body
            y: title.height + 12
            width: parent.width
            height: parent.height - y - input.height - 12
            implicitHeight: comments.loading || comments.comments.length === 0 ? 60 : list.contentHeight
            Spinner {
                objectName: "comments-loading"
                visible: comments.loading
                anchors.centerIn: parent
            }
            Text {
                objectName: "comments-empty"
                visible: !comments.loading && comments.comments.length === 0
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: comments.texts.empty
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
            ListView {
                id: list
                objectName: "comments-list"
                // The user's own new comment is scrolled into view once it is in the list.
                property bool showNewest: false
                onCountChanged: if (showNewest) {
                    showNewest = false
                    positionViewAtEnd()
                }
                anchors.fill: parent
                visible: !comments.loading && comments.comments.length > 0
                clip: true
                spacing: 12
                model: comments.comments
                delegate: Row {
                    required property var modelData
                    objectName: "comment-" + modelData.commentId
                    width: list.width
                    spacing: 10
                    Avatar { name: modelData.name; avatarId: modelData.authorId; size: 32 }
                    Column {
                        width: parent.width - 42
                        Text {
                            objectName: "comment-author"
                            width: parent.width
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: modelData.name
                            color: Theme.colors.textSecondary
                            font.family: Theme.bodyFamily
                            font.pixelSize: 14
                        }
                        Text {
                            objectName: "comment-body"
                            width: parent.width
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            text: modelData.text
                            color: Theme.colors.textPrimary
                            font.family: Theme.bodyFamily
                            font.pixelSize: 16
                        }
                    }
                }
            }
        }
        Row {
            id: input
            anchors.bottom: parent.bottom
            width: parent.width
            height: 48
            spacing: 8
            Rectangle {
                width: parent.width - send.width - parent.spacing
                height: parent.height
                radius: 14
                color: Theme.colors.selectedFill
                TextInput {
                    id: field
                    objectName: "comment-text"
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    maximumLength: 1000
                    clip: true
                    focus: true
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 16
                    onAccepted: sheet.submit()
                    Text {
                        visible: field.text === ""
                        textFormat: Text.PlainText
                        text: comments.texts.hint
                        color: Theme.colors.textMuted
                        font: field.font
                    }
                    Component.onCompleted: forceActiveFocus()
                }
            }
            Item {
                id: send
                objectName: "comment-send"
                width: 48
                height: 48
                enabled: !comments.sending
                Accessible.role: Accessible.Button
                GlyphIcon {
                    anchors.centerIn: parent
                    name: "send"
                    size: 22
                    width: 22
                    height: 22
                    color: Theme.colors.accent
                    opacity: send.enabled ? 1 : 0.4
                }
                Pressable {
                    anchors.fill: parent
                    action: comments.sending ? null : () => sheet.submit()
                }
            }
        }
    }
}
