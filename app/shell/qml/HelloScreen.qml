import QtQuick
import Orvel.Design
import Orvel.Shell

// The onboarding before sign-in: three steps; "Начать" stores the choices and leads to /login.
// It takes the keys at once: Enter goes on (or runs the focused control), Esc and Alt+Left go back a
// step.
FocusScope {
    id: screen

    HelloScreenModel { id: hello }

    function advance() {
        if (hello.finishing) return
        if (hello.isLast) hello.finishHello()
        else hello.next()
    }
    function stepBack(event) {
        if (hello.showsBack) hello.back()
        else event.accepted = false
    }
    // Holds the keys when no control has them; what it does not take goes on to the screen.
    Item { id: keyHome; focus: true }
    Component.onCompleted: keyHome.forceActiveFocus()
    Keys.onReturnPressed: advance()
    Keys.onEnterPressed: advance()
    Keys.onEscapePressed: (event) => stepBack(event)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left && event.modifiers === Qt.AltModifier) stepBack(event)
        else event.accepted = false
    }
    // Each step starts with the keys on the screen, so Enter goes on rather than pressing a control
    // of the step left behind.
    Connections {
        target: hello
        function onStepChanged() { keyHome.forceActiveFocus() }
    }

    Item {
        id: column
        width: Math.min(parent.width, 440)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter

        Item {
            id: topRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 44

            BackLink {
                objectName: "back"
                anchors.left: parent.left
                visible: hello.showsBack
                place: hello.text("hello.back")
                action: function() { hello.back() }
            }
            LinkButton {
                objectName: "skip"
                anchors.right: parent.right
                anchors.rightMargin: 12
                visible: hello.showsSkip
                secondary: true
                label: hello.text("hello.skip")
                action: function() { hello.skip() }
            }
        }

        Item {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: topRow.bottom
            anchors.bottom: counter.top
            anchors.leftMargin: 24
            anchors.rightMargin: 24

            Repeater {
                model: [introStep, assistantStep, permissionsStep]
                delegate: Flickable {
                    required property int index
                    required property var modelData
                    anchors.fill: parent
                    contentHeight: stepLoader.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    // The cross-fade: evaluated again whenever the step or the fade moves.
                    opacity: { hello.step; hello.fadeProgress; return hello.stepOpacity(index) }
                    visible: opacity > 0
                    enabled: hello.step === index
                    Loader {
                        id: stepLoader
                        width: parent.width
                        sourceComponent: modelData
                    }
                }
            }
        }

        Text {
            id: counter
            objectName: "step-counter"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: nextButton.top
            anchors.bottomMargin: 12
            text: hello.counterText
            textFormat: Text.PlainText
            color: Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 13
            Accessible.role: Accessible.StaticText
            Accessible.name: hello.counterLabel
        }

        PrimaryButton {
            id: nextButton
            objectName: "onboarding-next"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.bottomMargin: 24
            label: hello.isLast ? hello.text("hello.start") : hello.text("hello.next")
            busy: hello.finishing
            action: function() { screen.advance() }
        }
    }

    Component {
        id: introStep
        HelloIntroStep { model: hello }
    }
    Component {
        id: assistantStep
        HelloAssistantStep { model: hello }
    }
    Component {
        id: permissionsStep
        HelloPermissionsStep { model: hello }
    }
}
