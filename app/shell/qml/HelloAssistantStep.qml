import QtQuick
import Orvel.Design
import Orvel.Shell

// Step 2: the assistant's chat comes first, what it does, and where messages are kept.
Column {
    id: step
    required property HelloScreenModel model
    width: parent ? parent.width : 392

    Item { width: 1; height: 40 }
    HelloTitle { width: parent.width; text: step.model.text("hello.step2.title") }
    Item { width: 1; height: 12 }
    HelloBody { width: parent.width; text: step.model.text("hello.step2.body") }
    Item { width: 1; height: 22 }
    BulletLine { width: parent.width; text: step.model.text("hello.step2.bullet1") }
    BulletLine { width: parent.width; text: step.model.text("hello.step2.bullet2") }
    BulletLine { width: parent.width; text: step.model.text("hello.step2.bullet3") }
    Item { width: 1; height: 18 }
    Text {
        width: parent.width
        text: step.model.text("hello.step2.note")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 14  // 13.5: Qt sizes text in whole pixels
    }
}
