import QtQuick
import Orvel.Design

// "No call? You can get a text in N s" until the countdown ends, then the link that asks for a text
// (inactive while `resendAction` is null).
Item {
    id: root
    property var countdown
    property var resendAction: null

    implicitHeight: 44
    implicitWidth: Math.max(line.implicitWidth, link.implicitWidth)

    Text {
        id: line
        objectName: "resend-countdown"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width)
        visible: root.countdown && !root.countdown.canResend
        text: root.countdown ? root.countdown.text : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 13
    }
    LinkButton {
        id: link
        objectName: "send-sms"
        anchors.centerIn: parent
        visible: root.countdown && root.countdown.canResend
        label: root.countdown ? root.countdown.linkText : ""
        action: root.resendAction
    }
}
