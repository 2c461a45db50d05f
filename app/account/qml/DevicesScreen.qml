import QtQuick
import Orvel.Design
import Orvel.Account

// The account's devices ("/devices"): this device, the others with sign-out, and the security rows.
FormPage {
    id: screen
    property alias model: devices
    title: devices.texts.title
    back: devices.texts.back

    DevicesModel {
        id: devices
        onNotice: (text) => Kit.showSnack(screen, text)
    }

    function askRevoke(device) {
        const route = Kit.showDialog(screen, confirm, {
            title: devices.confirmTitle(device.name), text: devices.texts.askText,
            cancelLabel: devices.texts.cancel, okLabel: devices.texts.signOut, okKey: "revoke-ok", danger: true })
        if (route) route.finished.connect((answer) => { if (answer === true && devices) devices.revoke(device.id) })
    }

    Component {
        id: confirm
        ConfirmDialog {}
    }
    Component {
        id: spinner
        BusyRing {
            implicitWidth: 20
            implicitHeight: 20
            strokeWidth: 2
            color: Theme.colors.accent
        }
    }

    Item {
        objectName: "devices-loading"
        visible: devices.loading
        width: parent.width
        height: visible ? 96 : 0
        BusyRing {
            anchors.centerIn: parent
            width: 32
            height: 32
            strokeWidth: 2
            color: Theme.colors.accent
        }
    }
    Text {
        objectName: "devices-failed"
        visible: devices.failed
        x: 20
        width: parent.width - 40
        height: visible ? implicitHeight + 16 : 0
        text: devices.texts.loadFailed
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 15
    }
    SectionLabel {
        visible: devices.thisDevice.id !== undefined
        width: parent.width
        height: visible ? implicitHeight : 0
        text: devices.texts.thisDevice
    }
    GroupedCard {
        visible: devices.thisDevice.id !== undefined
        width: parent.width
        ListRow {
            objectName: "device-" + (devices.thisDevice.id || "")
            icon: devices.thisDevice.icon || ""
            title: devices.thisDevice.name || ""
            subtitle: devices.thisDevice.subtitle || ""
        }
    }
    SectionLabel {
        visible: devices.otherDevices.length > 0
        width: parent.width
        height: visible ? implicitHeight : 0
        text: devices.texts.others
    }
    GroupedCard {
        visible: devices.otherDevices.length > 0
        width: parent.width
        Repeater {
            model: devices.otherDevices
            delegate: ListRow {
                required property var modelData
                objectName: "device-" + modelData.id
                icon: modelData.icon
                title: modelData.name
                subtitle: modelData.subtitle
                trailing: devices.revoking === modelData.id ? spinner : revokeButton
                Component {
                    id: revokeButton
                    LinkButton {
                        objectName: "revoke-" + modelData.id
                        label: devices.texts.signOut
                        color: Theme.colors.danger
                        action: () => screen.askRevoke(modelData)
                    }
                }
            }
        }
    }
    SectionLabel {
        width: parent.width
        text: devices.texts.security
    }
    GroupedCard {
        width: parent.width
        ListRow {
            icon: "lock"
            title: devices.texts.cloudPassword
            value: devices.texts.soon
        }
        ListRow {
            icon: "key"
            title: devices.texts.passkey
            value: devices.texts.soon
        }
    }
    Text {
        x: 20
        width: parent.width - 40
        topPadding: 12
        text: devices.texts.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 13
    }
}
