import QtQuick
import Orvel.Design
import Orvel.Account

// One box per digit over an invisible, focused field that takes digits only, at most `length` of
// them. Filling every box calls `completeAction` with the code (not while it is null).
Item {
    id: root
    property int length: 4
    property string text
    property var completeAction: null
    signal edited(string text)

    implicitWidth: boxes.implicitWidth
    implicitHeight: boxes.implicitHeight

    CodeBoxesModel {
        id: rules
        length: root.length
        onCompleted: (code) => { if (root.completeAction) root.completeAction(code) }
    }

    TextInput {
        id: input
        objectName: "code"
        anchors.fill: parent
        text: root.text
        color: "transparent"
        selectionColor: "transparent"
        selectedTextColor: "transparent"
        cursorDelegate: Item {}
        maximumLength: root.length
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
        focus: true
        onTextChanged: {
            if (text !== root.text) root.edited(text)
            rules.text = text
            if (rules.text !== text) text = rules.text
        }
        onAccepted: rules.submit()
        Component.onCompleted: forceActiveFocus()
    }

    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => { input.forceActiveFocus(); mouse.accepted = false }
    }

    Row {
        id: boxes
        anchors.horizontalCenter: parent.horizontalCenter
        enabled: false  // the boxes do not react to touch
        Repeater {
            model: root.length
            delegate: Item {
                required property int index
                objectName: "code-box"
                width: rules.boxWidth + 2 * rules.boxGap
                height: digit.implicitHeight + 12
                Text {
                    id: digit
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: rules.boxWidth
                    horizontalAlignment: Text.AlignHCenter
                    // digitAt() is a call: the binding follows the model's text explicitly.
                    text: { void rules.text; const d = rules.digitAt(index); return d === "" ? " " : d }
                    textFormat: Text.PlainText
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 34
                    font.weight: Font.Medium
                }
                Rectangle {
                    readonly property bool next: index === rules.activeIndex
                    objectName: next ? "code-box-next" : "code-box-line"
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: rules.boxWidth
                    height: next ? 2 : 1.5
                    color: next ? Theme.colors.accent : Theme.colors.border
                }
            }
        }
    }
}
