import QtQuick
import Orvel.Core
import Orvel.Design
import Orvel.Assistant

// The assistant tab ("/orvel", Today): the swan, the greeting and the date, the sample agenda in demo
// mode, and the button that opens the assistant chat.
Item {
    id: tab
    objectName: "assistantTab"
    property string screenName
    property var screenArguments: ({})
    readonly property alias model: today
    ProfileEntryModel { id: profile }
    readonly property bool wide: { void tab.width; void tab.Window.width; return Kit.isWideLayout(tab) }

    AssistantTabModel { id: today }
    onVisibleChanged: if (visible) today.refresh()

    Flickable {
        id: list
        objectName: "today-list"
        anchors.top: parent.top
        anchors.bottom: askButton.top
        width: parent.width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: list.width
            Item { visible: tab.wide; width: 1; height: 18 }
            BrandHeaderBar {
                visible: !tab.wide
                x: 16
                width: list.width - 32
                ProfileEntry {
                    objectName: "header-profile"
                    profileName: profile.profileName
                    onTapped: profile.openProfile()
                }
            }
            // The breathing swan belongs to the shell, which provides it when it runs.
            Loader {
                anchors.horizontalCenter: parent.horizontalCenter
                active: Slots.has("SwanHeader")
                sourceComponent: active ? Slots.component("SwanHeader") : null
            }
            Text {
                objectName: "today-greeting"
                x: 16
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                text: today.greeting
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textPrimary
                font.family: Theme.displayFamily
                font.pixelSize: 23
            }
            Item { width: 1; height: 6 }
            Text {
                objectName: "today-date"
                x: 16
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                text: today.dateLine
                textFormat: Text.PlainText
                color: Theme.colors.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 14
            }
            Item { width: 1; height: 8 }
            SectionLabel {
                objectName: "today-label"
                visible: today.demo
                width: parent.width
                text: today.texts.today
            }
            GroupedCard {
                visible: today.demo
                width: parent.width
                Repeater {
                    model: today.agenda
                    delegate: Item {
                        id: line
                        required property var modelData
                        objectName: modelData.key
                        width: parent ? parent.width : 0
                        implicitHeight: Math.max(texts.implicitHeight, 24) + 22
                        Item {
                            id: lead
                            x: 16
                            y: 11
                            width: 52
                            height: texts.implicitHeight
                            GlyphIcon {
                                visible: line.modelData.icon !== ""
                                anchors.verticalCenter: parent.verticalCenter
                                name: line.modelData.icon
                                size: 22
                                width: 22
                                height: 22
                                color: Theme.colors.textMuted
                            }
                            Text {
                                visible: line.modelData.icon === ""
                                anchors.verticalCenter: parent.verticalCenter
                                text: line.modelData.time
                                textFormat: Text.PlainText
                                color: Theme.colors.textPrimary
                                font.family: Theme.bodyFamily
                                font.pixelSize: 15
                                font.weight: Font.Medium
                            }
                        }
                        Column {
                            id: texts
                            x: lead.x + lead.width + 12
                            y: 11
                            width: line.width - x - 16
                            spacing: 2
                            Text {
                                objectName: "today-title"
                                width: parent.width
                                text: line.modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Theme.colors.textPrimary
                                font.family: Theme.bodyFamily
                                font.pixelSize: 16
                                font.weight: Font.Medium
                            }
                            Text {
                                objectName: "today-note"
                                width: parent.width
                                text: line.modelData.note
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: line.modelData.kind === "action" ? Theme.colors.accent
                                       : line.modelData.kind === "ok" ? Theme.signalColors.positive
                                       : Theme.colors.textSecondary
                                font.family: Theme.bodyFamily
                                font.pixelSize: 14  // 13.5
                                font.weight: line.modelData.kind === "action" ? Font.Medium : Font.Normal
                            }
                        }
                    }
                }
            }
        }
    }
    // The list fades out over its last 32 points.
    Rectangle {
        anchors.bottom: list.bottom
        width: list.width
        height: 32
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Theme.colors.pageBackground }
        }
    }

    Item {
        id: askButton
        objectName: "ask-orvel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Kit.tabBottomInset(tab) + 4
        width: Math.min(parent.width - 32, askRow.implicitWidth + 32)
        height: Math.max(52, askRow.implicitHeight + 16)
        Accessible.role: Accessible.Button
        Accessible.name: today.texts.ask
        Row {
            id: askRow
            anchors.centerIn: parent
            spacing: 8
            GlyphIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "mic"
                size: 24
                width: 24
                height: 24
                color: Theme.colors.accent
            }
            Text {
                objectName: "ask-orvel-text"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, askButton.parent.width - 32 - 32 - 32)
                text: today.texts.ask
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.colors.accent
                font.family: Theme.bodyFamily
                font.pixelSize: 17
                font.weight: Font.Medium
            }
        }
        Pressable {
            anchors.fill: parent
            action: () => today.ask(tab.wide)
        }
    }
}
