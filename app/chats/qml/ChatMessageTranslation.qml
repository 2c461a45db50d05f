import QtQuick
import Orvel.Design
import Orvel.Chats

// The translate toggle under a foreign incoming message, and the translation above it.
Column {
    id: root
    property alias text: translation.text
    spacing: 4

    MessageTranslationModel {
        id: translation
        onNotice: (message) => Kit.showSnack(root, message)
    }

    Rectangle {
        objectName: "translation"
        visible: translation.shown && translation.hasTranslation
        width: Math.min(420, translated.implicitWidth + 3 + 24)
        height: translated.implicitHeight + 16
        radius: 14
        color: Theme.colors.cardSurface
        clip: true
        Rectangle { width: 3; height: parent.height; color: Theme.colors.accent }
        TextEdit {
            id: translated
            x: 15
            y: 8
            width: Math.min(implicitWidth, 420 - 27)
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: translation.translation
            color: Theme.colors.textPrimary
            font.family: Theme.bodyFamily
            font.pixelSize: 16
        }
    }
    LinkButton {
        objectName: "translate"
        visible: !translation.busy
        label: translation.toggleLabel
        action: () => translation.toggle()
    }
    BusyRing {
        visible: translation.busy
        width: 16
        height: 16
        strokeWidth: 2
        color: Theme.colors.accent
    }
}
