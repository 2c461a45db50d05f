import QtQuick
import Orvel.Design
import Orvel.Social

// The booking flow's venue choice and contact consent over the assistant chat. A tap outside a
// dialog closes it without a result.
Item {
    id: layer
    anchors.fill: parent
    readonly property var dialogs: host.dialogs
    readonly property bool venueOpen: !!dialogs && dialogs.venueOpen
    readonly property bool consentOpen: !!dialogs && dialogs.consentOpen
    visible: venueOpen || consentOpen

    BookingDialogsHost {
        id: host
    }

    Rectangle {
        objectName: "booking-scrim"
        anchors.fill: parent
        color: "#66000000"
        MouseArea {
            anchors.fill: parent
            onClicked: {
                if (layer.venueOpen) layer.dialogs.dismissVenue()
                if (layer.consentOpen) layer.dialogs.dismissConsent()
            }
        }
    }

    Rectangle {
        objectName: "booking-venue-dialog"
        visible: layer.venueOpen
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        height: venueColumn.implicitHeight + 40
        radius: 20
        color: Theme.colors.cardSurface
        MouseArea { anchors.fill: parent }
        Column {
            id: venueColumn
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12
            Text {
                width: parent.width
                text: layer.dialogs ? layer.dialogs.texts.whichVenue : ""
                textFormat: Text.PlainText
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 18
                font.weight: Font.Medium
            }
            Repeater {
                model: layer.venueOpen ? layer.dialogs.venueOptions : []
                Item {
                    required property var modelData
                    required property int index
                    objectName: "venue-option-" + index
                    width: venueColumn.width
                    height: optionText.implicitHeight + 16
                    Text {
                        id: optionText
                        objectName: "venue-option-text"
                        y: 8
                        width: parent.width
                        text: modelData.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.colors.textPrimary
                        font.family: Theme.bodyFamily
                        font.pixelSize: 16
                    }
                    Pressable {
                        anchors.fill: parent
                        action: () => layer.dialogs.pickVenue(index)
                    }
                }
            }
        }
    }

    Rectangle {
        id: consentDialog
        objectName: "booking-consent-dialog"
        visible: layer.consentOpen
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 380)
        height: consentColumn.implicitHeight + 40
        radius: 20
        color: Theme.colors.cardSurface
        MouseArea { anchors.fill: parent }
        readonly property bool valid: layer.consentOpen && layer.dialogs.contactIsValid(nameField.text, phoneField.text)
        Column {
            id: consentColumn
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 10
            Text {
                objectName: "book-question"
                width: parent.width
                text: layer.consentOpen ? layer.dialogs.consentQuestion : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 18
                font.weight: Font.Medium
            }
            Text {
                objectName: "book-venue"
                width: parent.width
                text: layer.consentOpen ? layer.dialogs.consentVenue : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 16
            }
            Text {
                objectName: "book-address"
                visible: text !== ""
                width: parent.width
                text: layer.consentOpen ? layer.dialogs.consentAddress : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 14
            }
            FormTextField {
                id: nameField
                objectName: "book-name"
                width: parent.width
                label: layer.dialogs ? layer.dialogs.texts.name : ""
                keyboardType: "name"
            }
            FormTextField {
                id: phoneField
                objectName: "book-phone"
                width: parent.width
                label: layer.dialogs ? layer.dialogs.texts.phone : ""
                keyboardType: "phone"
            }
            Text {
                width: parent.width
                text: layer.dialogs ? layer.dialogs.texts.note : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 13
            }
            Row {
                width: parent.width
                spacing: 16
                LinkButton {
                    id: noButton
                    objectName: "book-no"
                    secondary: true
                    label: layer.dialogs ? layer.dialogs.texts.no : ""
                    action: () => layer.dialogs.dismissConsent()
                }
                PrimaryButton {
                    objectName: "book-yes"
                    width: parent.width - noButton.width - parent.spacing
                    label: layer.dialogs ? layer.dialogs.texts.book : ""
                    action: consentDialog.valid ? () => layer.dialogs.book(nameField.text, phoneField.text) : null
                }
            }
        }
    }

    // Each new consent starts from the profile's name and phone.
    Connections {
        target: layer.dialogs
        function onChanged() {
            const open = layer.dialogs.consentOpen
            if (open && !layer.consentShown) {
                nameField.text = layer.dialogs.initialName
                phoneField.text = layer.dialogs.initialPhone
            }
            layer.consentShown = open
        }
    }
    property bool consentShown: false
}
