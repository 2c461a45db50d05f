import QtQuick
import Orvel.Design
import Orvel.Account

// Theme, background motion and the splash vibration.
Flickable {
    id: sheet
    objectName: "appearanceSheet"
    property var model
    width: parent ? parent.width : 400
    // As tall as its rows, scrolling once they outgrow the window.
    height: Math.min(column.implicitHeight, Window.height > 0 ? Window.height - 48 : column.implicitHeight)
    contentHeight: column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Column {
        id: column
        width: sheet.width
        bottomPadding: 24
        SectionLabel {
            width: parent.width
            text: sheet.model ? sheet.model.texts.theme : ""
        }
        GroupedCard {
            width: parent.width
            Repeater {
                model: sheet.model ? sheet.model.themeChoices : []
                delegate: ChoiceRow {
                    required property var modelData
                    required property int index
                    objectName: modelData.key
                    title: modelData.label
                    subtitle: modelData.subtitle
                    selected: modelData.selected
                    action: () => sheet.model.applyThemeChoice(index)
                }
            }
        }
        SectionLabel {
            width: parent.width
            text: sheet.model ? sheet.model.texts.background : ""
        }
        GroupedCard {
            width: parent.width
            ChoiceRow {
                objectName: "bg-live"
                title: sheet.model ? sheet.model.texts.liveBackground : ""
                subtitle: sheet.model ? sheet.model.texts.liveBackgroundHint : ""
                selected: sheet.model ? sheet.model.liveBackground : false
                action: () => sheet.model.setLiveBackground(true)
            }
            ChoiceRow {
                objectName: "bg-calm"
                title: sheet.model ? sheet.model.texts.reduceMotion : ""
                subtitle: sheet.model ? sheet.model.texts.reduceMotionHint : ""
                selected: sheet.model ? !sheet.model.liveBackground : false
                action: () => sheet.model.setLiveBackground(false)
            }
        }
        // The splash's vibration: a computer has none, so the desktop program offers no switch for it.
        SectionLabel {
            visible: false
            width: parent.width
            text: sheet.model ? sheet.model.texts.splash : ""
        }
        GroupedCard {
            visible: false
            width: parent.width
            SwitchRow {
                objectName: "splash-haptics"
                title: sheet.model ? sheet.model.texts.splashHaptics : ""
                subtitle: sheet.model ? sheet.model.texts.splashHapticsHint : ""
                checked: sheet.model ? sheet.model.splashHaptics : true
                onToggled: (on) => sheet.model.setSplashHaptics(on)
            }
        }
    }
}
