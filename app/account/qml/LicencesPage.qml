import QtQuick
import Orvel.Design
import Orvel.Account

// The licence notices registered at start-up, one block per notice.
FormPage {
    id: page
    objectName: "licencesPage"
    title: licences.texts.title
    back: licences.texts.back

    LicencesModel { id: licences }

    Repeater {
        model: licences.entries
        delegate: Column {
            required property var modelData
            x: 20
            width: page.width > 0 ? Math.min(page.width, 640) - 40 : 360
            spacing: 8
            bottomPadding: 20
            Text {
                width: parent.width
                text: modelData.packages
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textPrimary
                font.family: Theme.bodyFamily
                font.pixelSize: 16
                font.weight: Font.Medium
            }
            Repeater {
                model: modelData.paragraphs
                delegate: Text {
                    required property string modelData
                    width: parent.width
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colors.textSecondary
                    font.family: Theme.bodyFamily
                    font.pixelSize: 13
                }
            }
        }
    }
}
