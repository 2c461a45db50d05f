import QtQuick
import Orvel.Design
import Orvel.Social

// The post composer: the text, the chosen photos (a tap removes one), the error line, "Фото" and
// "Опубликовать". Closes with true once the post exists.
Rectangle {
    id: sheet
    objectName: "postComposer"
    property alias model: composer
    implicitHeight: column.implicitHeight + 32
    radius: 20
    color: Theme.colors.cardSurface

    PostComposerModel {
        id: composer
        onPublished: Kit.popTrue(sheet)
    }

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8
        Rectangle {
            width: parent.width
            height: Math.min(Math.max(field.contentHeight, 3 * 22), 8 * 22) + 16
            color: "transparent"
            Flickable {
                anchors.fill: parent
                anchors.margins: 8
                contentHeight: field.contentHeight
                clip: true
                TextEdit {
                    id: field
                    objectName: "feed-text"
                    width: parent.width
                    focus: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 16
                    text: composer.text
                    onTextChanged: if (text !== composer.text) {
                        composer.text = text
                        if (text !== composer.text) field.text = composer.text
                    }
                    Text {
                        visible: field.text === ""
                        textFormat: Text.PlainText
                        text: composer.texts.hint
                        color: Theme.colors.textMuted
                        font: field.font
                    }
                    Component.onCompleted: forceActiveFocus()
                }
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: composer.photoNames
                delegate: Rectangle {
                    required property string modelData
                    required property int index
                    objectName: "feed-photo-" + index
                    width: 84
                    height: 84
                    radius: 12
                    color: Theme.colors.selectedFill
                    Text {
                        anchors.fill: parent
                        anchors.margins: 6
                        wrapMode: Text.WrapAnywhere
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: modelData
                        color: Theme.colors.textSecondary
                        font.family: Theme.bodyFamily
                        font.pixelSize: 11
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: composer.removePhoto(index)
                    }
                }
            }
        }
        Text {
            objectName: "feed-error"
            visible: composer.error !== ""
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: composer.error
            color: Theme.colors.accent
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
        Item {
            width: parent.width
            height: 48
            LinkButton {
                objectName: "feed-add-photo"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                label: composer.texts.photo
                action: composer.sending ? null : () => composer.pickPhotos()
            }
            PrimaryButton {
                objectName: "feed-publish"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 160
                label: composer.texts.publish
                busy: composer.sending
                action: composer.sending ? null : () => composer.publish()
            }
        }
    }
}
