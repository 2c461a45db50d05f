/*
 * Reads file URLs or an image from the clipboard, fetching Qt's MIME data anew on each call
 * because its owner may replace it; absent data gives an empty list or a null image.
 */
#include "platform/linux/QtClipboardReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace orvel::host {

namespace {

const QMimeData* clipboardData() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

}  // namespace

QList<QUrl> QtClipboardReader::urls() {
    const QMimeData* data = clipboardData();
    return data && data->hasUrls() ? data->urls() : QList<QUrl>();
}

QImage QtClipboardReader::image() {
    const QMimeData* data = clipboardData();
    if (!data || !data->hasImage()) return {};
    return qvariant_cast<QImage>(data->imageData());
}

}  // namespace orvel::host
