import QtQuick
import Orvel.Design
import Orvel.Account

// Code entry: back to the number, the hint for the channel, the code boxes, "Sign in" and the SMS
// countdown (for both channels).
Column {
    id: root
    required property var model
    spacing: 16

    BackLink {
        objectName: "back-to-number"
        place: root.model.texts.backToNumber
        action: () => root.model.back()
    }
    PhoneSignInHeading {
        width: root.width
        title: root.model.texts.codeTitle
    }
    Text {
        objectName: "code-hint"
        width: root.width
        text: root.model.codeHint
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 15
        lineHeight: 1.4
    }
    CodeBoxes {
        objectName: "code-boxes"
        width: root.width
        length: root.model.codeLength
        text: root.model.codeText
        completeAction: root.model.busy ? null : (code) => root.model.codeCompleted(code)
        onEdited: (text) => { root.model.codeText = text }
    }
    PhoneSignInError {
        width: root.width
        text: root.model.error
    }
    PrimaryButton {
        objectName: "sign-in"
        width: root.width
        label: root.model.texts.signIn
        busy: root.model.busy
        action: () => root.model.signIn()
    }
    SmsResendCountdown {
        width: root.width
        countdown: root.model.countdown
        resendAction: root.model.busy ? null : () => root.model.resendSms()
    }
}
