import QtQuick
import Orvel.Design
import Orvel.Account

// The computer signs in from the phone ("/link-pc"): a QR code and an 8-digit code, polled until approved.
Rectangle {
    id: screen
    property var screenArguments: ({})
    property alias model: link

    color: Theme.colors.pageBackground

    ComputerLinkModel {
        id: link
        pollIntervalMs: screen.screenArguments && screen.screenArguments.pollIntervalMs
                        ? screen.screenArguments.pollIntervalMs : 2000
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 64
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: column
            width: Math.min(screen.width - 48, 480)
            x: (screen.width - width) / 2
            y: 16
            spacing: 16

            BackLink {
                objectName: "link-back"
                x: -12
                place: link.texts.byNumber
                action: () => link.goRoute("/login")
            }
            PhoneSignInHeading {
                width: column.width
                title: link.texts.title
            }
            Text {
                width: column.width
                text: link.texts.lead
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
            Item {
                objectName: "link-qr-area"
                width: column.width
                height: 240
                SwanMascot {
                    anchors.centerIn: parent
                    visible: !link.hasTicket && link.error === ""
                    size: 64
                    mode: 2
                }
                Text {
                    objectName: "link-start-error"
                    anchors.centerIn: parent
                    width: parent.width
                    visible: !link.hasTicket && link.error !== ""
                    text: link.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.colors.danger
                    font.family: Theme.bodyFamily
                    font.pixelSize: 15
                }
                QrCodeView {
                    objectName: "link-qr"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: link.hasTicket && link.qrText !== ""
                    width: 240
                    height: 240
                    text: link.qrText
                    darkColor: Qt.rgba(21 / 255, 18 / 255, 15 / 255, 1)
                    lightColor: "white"
                    opacity: link.error !== "" ? 0.25 : 1
                    Accessible.role: Accessible.Graphic
                    Accessible.name: link.texts.qrLabel
                }
            }
            Text {
                visible: link.hasTicket
                width: column.width
                horizontalAlignment: Text.AlignHCenter
                text: link.texts.orEnterCode
                textFormat: Text.PlainText
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 14
            }
            TextEdit {
                objectName: "link-code"
                visible: link.hasTicket
                width: column.width
                horizontalAlignment: Text.AlignHCenter
                readOnly: true
                selectByMouse: true
                text: link.code
                textFormat: TextEdit.PlainText
                color: Theme.colors.textPrimary
                font.family: Theme.displayFamily
                font.pixelSize: 34
                font.letterSpacing: 3
            }
            Text {
                objectName: "link-error"
                visible: link.hasTicket && link.error !== ""
                width: column.width
                horizontalAlignment: Text.AlignHCenter
                text: link.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.danger
                font.family: Theme.bodyFamily
                font.pixelSize: 15
            }
            LinkButton {
                objectName: "link-retry"
                visible: link.error !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                label: link.texts.showNewCode
                action: () => link.startDeviceLink()
            }
            Text {
                width: column.width
                horizontalAlignment: Text.AlignHCenter
                text: link.texts.footnote
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textMuted
                font.family: Theme.bodyFamily
                font.pixelSize: 13
            }
        }
    }
}
