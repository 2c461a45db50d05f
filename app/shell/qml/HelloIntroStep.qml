import QtQuick
import Orvel.Design
import Orvel.Shell

// Step 1: the swan, the name and what the messenger does.
Column {
    id: step
    required property HelloScreenModel model
    width: parent ? parent.width : 392

    Item { width: 1; height: 40 }
    SwanMascot {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 132
        height: 132
        size: 132
        mode: SwanMode.Splash
        label: "Orvel"
    }
    Item { width: 1; height: 36 }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: step.model.text("hello.step1.title")
        textFormat: Text.PlainText
        color: Theme.colors.textPrimary
        font.family: Theme.displayFamily
        font.pixelSize: 28
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.2
    }
    Item { width: 1; height: 12 }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: step.model.text("hello.step1.body")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 16
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.5
    }
}
