import QtQuick
import Orvel.Core
import Orvel.Design
import Orvel.Calls

// The calls tab (route "/calls"): header with "New call", the receptionist row, the all/missed
// filter and the history rows, in one list that can be pulled to reload the receptionist's cards.
Item {
    id: tab
    objectName: "callsTab"
    property string screenName
    property var screenArguments: ({})
    readonly property alias model: calls
    readonly property alias listView: list
    ProfileEntryModel { id: profile }
    readonly property bool wide: { void tab.width; void tab.Window.width; return Kit.isWideLayout(tab) }

    CallsTabModel { id: calls }

    RefreshList {
        id: refresher
        anchors.fill: parent
        Component.onCompleted: calls.bindRefresh(refresher.model)

        ListView {
            id: list
            objectName: "calls-list"
            width: refresher.width
            height: refresher.height
            model: calls
            boundsBehavior: Flickable.DragAndOvershootBounds
            bottomMargin: Kit.bottomContentInset(tab)
            header: Column {
                width: list.width
                Item { width: 1; height: tab.wide ? 18 : 2 }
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
                PageTitle {
                    width: list.width
                    text: calls.texts.title
                    trailing: Component {
                        Item {
                            objectName: "new-call"
                            width: 44
                            height: 44
                            Accessible.role: Accessible.Button
                            Accessible.name: calls.texts.newCall
                            GlyphIcon {
                                anchors.centerIn: parent
                                name: "plus"
                                size: 22
                                width: 22
                                height: 22
                                color: Theme.colors.accent
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: calls.newCall()
                            }
                        }
                    }
                }
                CallsReceptionistRow {
                    objectName: "secretary-row"
                    width: list.width
                    name: calls.texts.receptionistName
                    title: calls.texts.receptionistTitle
                    subtitle: calls.texts.receptionistSubtitle
                    count: calls.freshCards
                    onTapped: calls.openReceptionist()
                }
                TabHeaderBar {
                    id: filterBar
                    objectName: "calls-filter"
                    x: 16
                    width: list.width - 32
                    items: calls.filters
                    selectedIndex: calls.missedOnly ? 1 : 0
                    Component.onCompleted: filterBar.onSelect = function(index) { calls.selectFilter(index) }
                }
                Text {
                    objectName: "calls-empty"
                    visible: calls.rowCount === 0
                    x: 32
                    width: list.width - 64
                    topPadding: 32
                    bottomPadding: 32
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: calls.texts.empty
                    color: Theme.colors.textMuted
                    font.family: Theme.bodyFamily
                    font.pixelSize: 15
                }
            }
            delegate: CallHistoryRowView {
                objectName: "call-row-" + rowId
                width: list.width
                onTapped: calls.openRow(index)
            }
        }
    }
}
