import QtQuick

// Shown until the root app is in place.
Rectangle {
    id: root
    color: "#101418"
    Text {
        anchors.centerIn: parent
        text: "Orvel"
        color: "#f2f4f7"
        font.pixelSize: 48
        textFormat: Text.PlainText
    }
}
