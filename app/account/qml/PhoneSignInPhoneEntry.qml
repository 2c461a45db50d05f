import QtQuick
import Orvel.Design

// Phone entry: the swan and the product name, the number field with "+7", "Get code", the QR link
// and the terms line.
Column {
    id: root
    required property var model
    spacing: 16

    Row {
        spacing: 12
        SwanLogo {
            size: 40
            width: 40
            height: 40
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.model.texts.productName
            textFormat: Text.PlainText
            color: Theme.colors.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: 22
        }
    }
    PhoneSignInHeading {
        width: root.width
        title: root.model.texts.phoneTitle
        lead: root.model.texts.phoneLead
    }
    FormTextField {
        objectName: "phone"
        width: root.width
        label: root.model.texts.phoneLabel
        prefix: "+7"
        keyboardType: "phone"
        text: root.model.phoneText
        autofocus: true
        onEdited: (text) => { root.model.phoneText = text }
        onSubmitted: { if (!root.model.busy) root.model.requestCode() }
    }
    PhoneSignInError {
        width: root.width
        text: root.model.error
    }
    PrimaryButton {
        objectName: "get-code"
        width: root.width
        label: root.model.texts.getCode
        busy: root.model.busy
        action: () => root.model.requestCode()
    }
    LinkButton {
        objectName: "login-qr"
        anchors.horizontalCenter: parent.horizontalCenter
        label: root.model.texts.signInByQr
        action: () => root.model.signInWithQr()
    }
    Text {
        objectName: "terms"
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        // Our own texts only; the two documents in medium weight, not links.
        textFormat: Text.RichText
        text: root.model.texts.termsLead + "<span style=\"font-weight:500\">" + root.model.texts.termsName
              + "</span>" + root.model.texts.termsAnd + "<span style=\"font-weight:500\">"
              + root.model.texts.privacyName + "</span>"
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 12
    }
}
