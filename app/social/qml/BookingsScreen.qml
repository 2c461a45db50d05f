import QtQuick
import Orvel.Design
import Orvel.Chats
import Orvel.Social

// The user's active bookings ("/bookings") with their cancellation.
FormPage {
    id: screen
    property alias model: bookings
    title: bookings.texts.title
    back: bookings.texts.back

    BookingsScreenModel {
        id: bookings
        onNotice: (text) => Kit.showSnack(screen, text)
    }

    Text {
        objectName: "bookings-intro"
        x: 20
        width: parent.width - 40
        text: bookings.texts.intro
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 14
        lineHeight: 1.45
    }
    Item {
        objectName: "bookings-loading"
        visible: bookings.loading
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
        objectName: "bookings-empty"
        visible: !bookings.loading && bookings.rows.length === 0
        x: 20
        width: parent.width - 40
        height: visible ? implicitHeight + 32 : 0
        text: bookings.texts.empty
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Theme.colors.textMuted
        font.family: Theme.bodyFamily
        font.pixelSize: 15
    }
    Repeater {
        model: bookings.rows
        Item {
            required property var modelData
            width: parent.width
            height: bookingCard.height + 12
            SwanNoteCard {
                id: bookingCard
                objectName: modelData.id
                x: 16
                width: parent.width - 32
                title: modelData.title
                highlighted: modelData.confirmed
                Text {
                    objectName: "booking-time"
                    width: parent.width
                    text: modelData.time
                    textFormat: Text.PlainText
                    color: Theme.colors.textPrimary
                    font.family: Theme.displayFamily
                    font.pixelSize: 34
                    lineHeight: 1.1
                }
                Text {
                    objectName: "booking-place"
                    width: parent.width
                    text: modelData.place
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 15
                }
                Text {
                    objectName: "booking-guests"
                    width: parent.width
                    text: modelData.guests
                    textFormat: Text.PlainText
                    color: Theme.colors.textPrimary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 15
                }
                Text {
                    width: parent.width
                    text: bookings.texts.calendar
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colors.textSecondary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 14
                }
                actions: [
                    LinkButton {
                        objectName: "booking-directions"
                        label: bookings.texts.directions
                        action: () => bookings.showDirections()
                    },
                    LinkButton {
                        objectName: "booking-reschedule"
                        label: bookings.texts.reschedule
                        action: () => bookings.showReschedule()
                    },
                    LinkButton {
                        objectName: "booking-cancel"
                        visible: modelData.cancellable
                        secondary: true
                        label: bookings.texts.cancel
                        action: () => bookings.cancel(modelData.id)
                    }
                ]
            }
        }
    }
}
