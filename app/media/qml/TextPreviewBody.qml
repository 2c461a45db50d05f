import QtQuick
import QtQuick.Controls
import Orvel.Design

// A text file's beginning in a monospace font, selectable, scrolling.
ScrollView {
    id: root
    property alias text: body.text
    clip: true
    TextEdit {
        id: body
        objectName: "viewer-text-preview"
        width: root.availableWidth
        padding: 14
        readOnly: true
        selectByMouse: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: Theme.colors.textPrimary
        font.family: "monospace"
        font.pixelSize: 14
    }
}
