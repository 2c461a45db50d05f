import QtQuick
import Orvel.Design
import Orvel.Media

// A message's attachment in the chat: photo, blurred preview, file tile, video tile, voice bubble
// or private chip, on the message's side. A tap opens the media viewer.
Item {
    id: root
    property var attachment: ({})
    property bool mine: false
    property string chatId
    property string messageId
    property string authorId
    readonly property alias model: view

    implicitWidth: width
    implicitHeight: shown.item ? shown.item.height : 0
    height: implicitHeight

    MessageAttachmentModel {
        id: view
        attachment: root.attachment
        mine: root.mine
        chatId: root.chatId
        messageId: root.messageId
        authorId: root.authorId
        themeKind: Theme.kind
        onNotice: (text) => Kit.showSnack(root, text)
        onOpenRequested: view.open(root)
    }

    Loader {
        id: shown
        x: root.mine && item ? root.width - item.width : 0
        sourceComponent: {
            switch (view.view) {
            case "voice": return voiceView
            case "photo": return photoView
            case "thumb": return thumbView
            case "video": return videoView
            case "private": return privateView
            default: return fileView
            }
        }
    }

    Component {
        id: voiceView
        VoiceMessageBubble {
            width: root.width
            attachment: root.attachment
            mine: root.mine
            chatId: root.chatId
            messageId: root.messageId
        }
    }
    Component {
        id: fileView
        FileAttachmentTile {
            model: view
            width: Math.min(360, root.width)
            onOpen: view.open(root)
        }
    }
    Component {
        id: photoView
        Item {
            width: image.decoded ? frame.width : tile.width
            height: image.decoded ? frame.height : tile.height
            Rectangle {
                id: frame
                objectName: "open-photo-" + view.attachmentId
                visible: image.decoded
                readonly property real boxWidth: view.photoWidth > 0 ? view.photoWidth : Math.min(320, image.sourceWidth)
                readonly property real boxHeight: view.photoHeight > 0 ? view.photoHeight
                    : (image.sourceWidth > 0 ? boxWidth * image.sourceHeight / image.sourceWidth : 0)
                width: Math.min(320, boxWidth)
                height: Math.min(320, boxHeight)
                radius: 14
                clip: true
                color: "transparent"
                Accessible.role: Accessible.Button
                Accessible.name: view.openPhotoLabel
                EncodedImage {
                    id: image
                    objectName: "photo-" + view.attachmentId
                    anchors.fill: parent
                    bytes: view.photoBytes
                    cover: true
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: view.open(root) }
            }
            FileAttachmentTile {
                id: tile
                visible: !image.decoded
                model: view
                width: Math.min(360, root.width)
                onOpen: view.open(root)
            }
        }
    }
    Component {
        id: thumbView
        BlurredThumbnail {
            objectName: "photo-thumb-" + view.attachmentId
            bytes: view.previewBytes
            width: view.thumbWidth
            height: view.thumbHeight
            accessibleName: view.openPhotoLabel
            busy: view.photoLoading
            onTapped: view.open(root)
        }
    }
    Component {
        id: videoView
        VideoTile {
            model: view
            onOpen: view.open(root)
        }
    }
    Component {
        id: privateView
        PrivateAttachmentBubble {
            model: view
            onOpen: view.openPrivate(root)
        }
    }
}
