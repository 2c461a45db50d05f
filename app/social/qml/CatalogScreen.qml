import QtQuick
import Orvel.Design
import Orvel.Social

// The catalog of pros and businesses ("/find"): sector and filter chips over the cards of the search.
FormPage {
    id: screen
    property alias model: catalog
    property var screenArguments: ({})
    title: catalog.texts.title
    back: catalog.texts.back

    CatalogScreenModel {
        id: catalog
        initialSector: screen.screenArguments ? (screen.screenArguments.sector ?? null) : null
    }

    component Chip: LinkButton {
        required property var modelData
        label: modelData.label
        secondary: !modelData.selected
    }

    Flow {
        objectName: "catalog-sectors"
        x: 20
        width: parent.width - 40
        spacing: 14
        Repeater {
            model: catalog.sectorChips
            Chip {
                objectName: "sector-" + (modelData.id !== "" ? modelData.id : "all")
                action: () => catalog.chooseSector(modelData.id)
            }
        }
    }
    Flow {
        objectName: "catalog-filters"
        x: 20
        width: parent.width - 40
        spacing: 14
        Repeater {
            model: catalog.filterChips
            Chip {
                objectName: "filter-" + modelData.id
                action: () => catalog.toggleFilter(modelData.id)
            }
        }
    }
    Item {
        objectName: "catalog-waiting"
        visible: catalog.phase === "loading"
        width: parent.width
        height: 40
    }
    Text {
        objectName: catalog.phase === "failed" ? "catalog-failed" : "catalog-empty"
        visible: catalog.phase === "failed" || catalog.phase === "empty"
        x: 20
        width: parent.width - 40
        topPadding: 12
        bottomPadding: 12
        text: catalog.phase === "failed" ? catalog.texts.failed : catalog.texts.empty
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.textSecondary
        font.family: Theme.bodyFamily
        font.pixelSize: 15
    }
    Repeater {
        model: catalog.cards
        Item {
            required property var modelData
            width: parent.width
            height: entryCard.height + 12
            CatalogEntryCard {
                id: entryCard
                objectName: modelData.key
                x: 16
                width: parent.width - 32
                entry: modelData
                bookLabel: catalog.texts.book
                messageLabel: catalog.texts.message
                onActed: Kit.showSnack(screen, catalog.bookingNotice())
            }
        }
    }
}
