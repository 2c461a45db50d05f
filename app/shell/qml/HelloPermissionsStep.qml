import QtQuick
import Orvel.Design
import Orvel.Shell

// Step 3: notifications by the push service's answer, the microphone note and the crash-report switch.
Column {
    id: step
    required property HelloScreenModel model
    width: parent ? parent.width : 392

    Item { width: 1; height: 40 }
    HelloTitle { width: parent.width; text: step.model.text("hello.step3.title") }
    Item { width: 1; height: 12 }
    HelloBody { width: parent.width; text: step.model.text("hello.step3.body") }
    Item { width: 1; height: 22 }

    GroupedCard {
        width: parent.width

        ListRow {
            objectName: "perm-push"
            icon: "bell"
            title: step.model.text("hello.push.title")
            subtitle: step.model.text("hello.push.subtitle")
            trailing: step.model.pushStatusText === "" ? allowButton : pushStatus
        }
        ListRow {
            icon: "mic"
            title: step.model.text("hello.mic.title")
            subtitle: step.model.text("hello.mic.subtitle")
        }
        ListRow {
            objectName: "perm-crash"
            icon: "shield"
            title: step.model.text("hello.crash.title")
            subtitle: step.model.text("hello.crash.subtitle")
            trailing: crashToggle
        }
    }

    Component {
        id: allowButton
        LinkButton {
            objectName: "allow-push"
            label: step.model.text("hello.push.allow")
            action: function() { step.model.requestPushPermission() }
        }
    }
    Component {
        id: pushStatus
        Text {
            objectName: "push-status"
            text: step.model.pushStatusText
            textFormat: Text.PlainText
            color: step.model.pushGranted ? Theme.colors.success : Theme.colors.textMuted
            font.family: Theme.bodyFamily
            font.pixelSize: 14
        }
    }
    Component {
        id: crashToggle
        LinkButton {
            objectName: "toggle-crash"
            label: step.model.crashToggleText
            secondary: step.model.crashReports
            action: function() { step.model.toggleCrashReports() }
        }
    }
}
