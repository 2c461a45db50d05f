import QtQuick
import Orvel.Design
import Orvel.Account

// "Память и кэш": the media cache's size; a tap asks, then clears it.
ListRow {
    id: tile
    objectName: "media-cache"
    property alias model: cache
    icon: "file"
    title: cache.texts.title
    value: cache.value
    chevron: true
    action: () => {
        const route = Kit.showDialog(tile, confirm, {
            title: cache.texts.ask, text: cache.confirmText(), cancelLabel: cache.texts.cancel,
            okLabel: cache.texts.clear, okKey: "cache-clear-ok" })
        if (route) route.finished.connect((answer) => { if (answer === true && cache) cache.clearCache() })
    }

    StorageCacheTileModel {
        id: cache
        onNotice: (text) => Kit.showSnack(tile, text)
    }
    Component {
        id: confirm
        ConfirmDialog {}
    }
}
