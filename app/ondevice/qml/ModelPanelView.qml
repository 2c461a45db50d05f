import QtQuick
import Orvel.Design
import Orvel.Ondevice

// The model block of the AI screen, under its switches.
Column {
    id: root
    width: parent ? parent.width : 0
    spacing: 0

    OnDeviceModelPanel { id: panel }

    SectionLabel { text: panel.sectionLabel }
    GroupedCard {
        width: parent.width
        visible: panel.hasModel
        ListRow {
            objectName: "model-row"
            icon: "swan"
            title: panel.title
            subtitle: panel.stateWord
            value: panel.sizeText
        }
    }
    Item { width: 1; height: 10 }
    Text {
        objectName: "model-note"
        x: 20
        width: parent.width - 40
        visible: text !== ""
        text: panel.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: panel.noteStyle === "error" ? Theme.colors.danger
             : panel.noteStyle === "success" ? Theme.colors.success : Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 14
        bottomPadding: 10
    }
    PrimaryButton {
        objectName: "model-download"
        x: 20
        width: parent.width - 40
        visible: panel.showDownload
        label: panel.downloadLabel
        action: () => panel.download()
    }
    Item { width: 1; height: 8; visible: panel.showDownload && panel.showChoose }
    PrimaryButton {
        objectName: "model-retry"
        x: 20
        width: parent.width - 40
        visible: panel.showRetry
        label: panel.retryLabel
        action: () => panel.retry()
    }
    Item { width: 1; height: 8; visible: panel.showRetry && panel.showChoose }
    LinkButton {
        objectName: "model-choose"
        x: 20
        visible: panel.showChoose
        label: panel.chooseLabel
        action: () => panel.chooseFile()
    }
    Column {
        x: 20
        width: parent.width - 40
        visible: panel.showProgress
        spacing: 0
        Rectangle {
            objectName: "model-progress"
            width: parent.width
            height: 6
            radius: 3
            color: Theme.colors.divider
            Rectangle {
                height: parent.height
                radius: 3
                color: Theme.colors.accent
                width: panel.fraction < 0 ? parent.width / 3 : parent.width * panel.fraction
                // Without a fraction the bar runs back and forth.
                SequentialAnimation on x {
                    running: panel.showProgress && panel.fraction < 0
                    loops: Animation.Infinite
                    NumberAnimation { from: 0; to: root.width * 0.5; duration: 900 }
                    NumberAnimation { from: root.width * 0.5; to: 0; duration: 900 }
                }
            }
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "model-progress-text"
            width: parent.width
            text: panel.progressText
            textFormat: Text.PlainText
            color: Theme.colors.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 13
        }
        Item { width: 1; height: 6 }
        LinkButton {
            objectName: "model-cancel"
            label: panel.stopLabel
            secondary: true
            action: () => panel.stop()
        }
    }
}
