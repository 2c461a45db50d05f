import QtQuick
import Orvel.Design
import Orvel.Shell

// The onboarding before sign-in: three steps; "Начать" stores the choices and leads to /login.
Item {
    id: screen

    HelloScreenModel { id: hello }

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
            action: function() { if (hello.isLast) hello.finishHello(); else hello.next() }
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
