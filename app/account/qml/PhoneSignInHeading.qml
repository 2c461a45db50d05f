import QtQuick
import Orvel.Design

// A sign-in view's title in the display font and its lead text.
Column {
    id: root
    property string title
    property string lead
    spacing: 12

    Text {
        objectName: "sign-in-title"
        width: root.width
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textPrimary
        font.family: Theme.displayFamily
        font.pixelSize: 28
        lineHeight: 1.15
    }
    Text {
        objectName: "sign-in-lead"
        width: root.width
        visible: root.lead !== ""
        text: root.lead
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 15
        lineHeight: 1.4
    }
}
