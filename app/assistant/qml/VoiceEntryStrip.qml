import QtQuick
import Orvel.Design

// The floating strip of a voice request: what is heard or what went wrong, and one button. It keeps no
// state: it shows what it is given and reports its button.
Item {
    id: strip
    objectName: "orvel-call-strip"
    property bool shown: false
    property bool errorState: false
    property string text
    // "cancel", "type" or empty.
    property string buttonKind
    property string buttonLabel
    signal cancelRequested()
    signal typeRequested()

    visible: shown
    implicitHeight: shown ? surface.height : 0
    height: implicitHeight

    // The raised surface's shadow.
    Rectangle {
        anchors.fill: surface
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: 18
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.35 : 0.12)
    }

    Rectangle {
        id: surface
        width: parent.width
        height: Math.max(row.implicitHeight, 26) + 20
        radius: 18
        color: Theme.scheme.surface
        Behavior on height { NumberAnimation { duration: 200 } }
        Behavior on color { ColorAnimation { duration: 200 } }

        Row {
            id: row
            x: 14
            y: 10
            width: parent.width - 14 - 8
            spacing: 10

            GlyphIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "mic"
                size: 26
                color: strip.errorState ? Theme.colors.textSecondary : Theme.colors.accent
            }
            Text {
                objectName: "orvel-call-text"
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 26 - row.spacing - (button.visible ? button.width + row.spacing : 0)
                text: strip.text
                textFormat: Text.PlainText
                color: strip.errorState ? Theme.colors.textMuted : Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 16
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
            }
            LinkButton {
                id: button
                objectName: strip.buttonKind === "type" ? "voice-type" : "voice-cancel"
                anchors.verticalCenter: parent.verticalCenter
                visible: strip.buttonKind !== ""
                label: strip.buttonLabel
                secondary: strip.buttonKind === "cancel"
                action: function() {
                    if (strip.buttonKind === "type")
                        strip.typeRequested()
                    else
                        strip.cancelRequested()
                }
            }
        }
    }
}
